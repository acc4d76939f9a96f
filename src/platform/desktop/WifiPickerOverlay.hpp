#pragma once
// Internal to lh_desktop. A stand-in for Android's Wi-Fi network picker: a list of networks the
// user can tap and a Done button. Choosing a network changes nothing on the machine.

#include <string>
#include <vector>

#include "platform/desktop/ModalOverlay.hpp"

namespace lh::desktop {

/// The picker until the user is done. Main thread only.
class WifiPickerOverlay final : public ModalOverlay {
public:
    /// The picker with a few made-up networks.
    WifiPickerOverlay();

    /// The picker has no clock.
    void Update(double) override {}
    /// Places the network rows and the Done button.
    void Layout(Vector2 screen) override;
    /// The dimmed game, the panel and its list.
    void Draw(Renderer2D& renderer, Vector2 screen,
              const std::filesystem::path& art) const override;
    /// Leaves the picker.
    void Back() override { m_finished = true; }
    /// Leaves the picker.
    void Confirm() override { m_finished = true; }
    /// Leaves the picker.
    void Abandon() override { m_finished = true; }

    /// The network picked last; empty before any.
    const std::string& chosen() const { return m_chosen; }

protected:
    void Press(const std::string& id) override;

private:
    Rect Panel(Vector2 screen) const;

    std::vector<std::string> m_networks;
    std::string m_chosen;
};

}  // namespace lh::desktop
