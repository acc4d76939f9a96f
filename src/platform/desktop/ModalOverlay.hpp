#pragma once
// Internal to lh_desktop. An overlay that covers the game and takes its input until the user
// is done with it: a full-screen ad, the consent form, the Wi-Fi picker.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/OverlayButton.hpp"

namespace lh::desktop {

class Renderer2D;

/// Base of the modal overlays. Main thread only. Pointer handling is shared: a button is
/// pressed when a pointer goes down and comes up on it.
class ModalOverlay {
public:
    /// Overlays are owned through this base.
    virtual ~ModalOverlay() = default;

    /// Advances the overlay's clock by `seconds` of real time.
    virtual void Update(double seconds) = 0;
    /// Places the buttons for a screen of `screen` pixels.
    virtual void Layout(Vector2 screen) = 0;
    /// Draws the overlay over everything (the game is dimmed by the overlay itself).
    virtual void Draw(Renderer2D& renderer, Vector2 screen,
                      const std::filesystem::path& art) const = 0;
    /// The back key (Escape, gamepad B): leaves the overlay where the platform would let it.
    virtual void Back() = 0;
    /// The confirm key (Return, gamepad A): the overlay's suggested button, when it shows.
    virtual void Confirm() = 0;
    /// Ends the overlay at once as if the user walked away (app shutting down), answering its
    /// caller as such.
    virtual void Abandon() = 0;

    /// True once the overlay answered its caller; the layer then takes it away.
    bool finished() const { return m_finished; }
    /// The buttons as last laid out.
    const std::vector<OverlayButton>& buttons() const { return m_buttons; }

    /// A pointer went down at a screen point.
    void PointerDown(Vector2 point);
    /// A pointer came up: presses the held button when the point is still on it.
    void PointerUp(Vector2 point);

protected:
    /// A visible button was clicked.
    virtual void Press(const std::string& id) = 0;
    /// The button with this id; it must exist.
    OverlayButton& Button(const std::string& id);
    const OverlayButton& Button(const std::string& id) const;

    std::vector<OverlayButton> m_buttons;
    bool m_finished = false;
};

}  // namespace lh::desktop
