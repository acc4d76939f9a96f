#pragma once
// Internal to lh_desktop. Turns SDL's events into the engine's input: keys, mouse buttons and
// touches (in the engine's screen pixels, origin bottom-left), controller buttons, and the
// window's own events. Overlays get the pointer and the back/confirm keys first.

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/core/Math.hpp"
#include "platform/input/Key.hpp"

namespace lh {
class InputState;
}

namespace lh::desktop {

class Gamepads;
class OverlayLayer;

/// Feeds one engine's input from SDL events. Main thread only. Needs no window: a test feeds it
/// synthetic events.
class InputPump {
public:
    /// What the pump asks of the window.
    struct WindowHooks {
        std::function<void()> toggleFullscreen;  ///< F11, Alt+Enter
        std::function<void(bool)> minimised;     ///< true when minimised, false when back
        /// The app went to the background (false: the window lost the focus or was
        /// minimised) or came back (true: focused and not minimised); changes only.
        std::function<void(bool)> appState;
        std::function<void()> resized;           ///< the window changed size
        std::function<void()> quit;              ///< the window was closed
    };

    /// Feeds `input`; `gamepads` and `overlays` may be null.
    InputPump(InputState& input, Gamepads* gamepads, OverlayLayer* overlays, WindowHooks hooks);

    /// The window's size in points and the output's in pixels: mouse points are in the first,
    /// the engine's screen in the second (they differ on high-density screens).
    void SetSizes(Vector2 windowPoints, Vector2 outputPixels);
    /// Handles every event SDL has queued.
    void PollAll();
    /// Handles one event.
    void Handle(const SDL_Event& event);

    /// The engine key of a physical key; empty for keys the engine does not know.
    static std::optional<Key> KeyOf(SDL_Scancode scancode);

private:
    Vector2 MousePoint(int x, int y) const;
    Vector2 TouchPoint(float x, float y) const;
    void ReleaseEverything();
    // Focus and minimise decide the app state; a change goes to the appState hook.
    void UpdateAppState();

    InputState& m_input;
    Gamepads* m_gamepads;
    OverlayLayer* m_overlays;
    WindowHooks m_hooks;
    Vector2 m_window{1280, 720}, m_output{1280, 720};
    std::set<Key> m_heldKeys;                 // pressed through this pump, to release on blur
    std::set<int> m_heldButtons;              // mouse pointer ids given to the game
    std::map<SDL_FingerID, int> m_fingers;    // SDL finger -> the engine's finger id
    std::set<SDL_FingerID> m_overlayFingers;  // fingers an overlay took
    bool m_focused = true, m_minimised = false, m_foreground = true;
};

}  // namespace lh::desktop
