#pragma once
// Internal to lh_desktop. Game controllers, plugged in and out while the game runs: the stick
// and the d-pad run, A jumps, Start opens the settings, through the same named actions the
// keyboard and the on-screen buttons use; vibration is a rumble.

#include <SDL2/SDL.h>

#include <map>
#include <string>

namespace lh {
class InputState;
}

namespace lh::desktop {

class OverlayLayer;

/// The open controllers and what each holds. Main thread only.
class Gamepads {
public:
    /// Stick deflection that presses a run direction, and the smaller one that releases it
    /// (the gap keeps a stick held near the threshold from chattering).
    static constexpr int kStickPress = 16000, kStickRelease = 10000;
    /// Rumble strength (0..65535) and length of one vibration.
    static constexpr Uint16 kRumbleLow = 0x6000, kRumbleHigh = 0xC000;
    static constexpr Uint32 kRumbleMilliseconds = 250;

    /// Feeds `input`; modal overlays, when given, take A (confirm) and B (back) while they show.
    Gamepads(InputState& input, OverlayLayer* overlays);
    /// Closes every controller.
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Opens the controllers plugged in before the game started.
    void OpenAttached();
    /// Handles a controller event (added, removed, button, axis); false for other events.
    bool Handle(const SDL_Event& event);
    /// One short rumble on every open controller.
    void Rumble();
    /// Controllers open now.
    int count() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for a pad known only by its events
        std::map<int, std::string> held;           // control (button, or kStickControl) -> action
        int stick = 0;                             // -1 left, 0 centre, 1 right
    };
    static constexpr int kStickControl = -1;
    /// A control of the pad went down: its action is pressed once, however often it reports.
    void Press(Pad& pad, int control, const char* action);
    void Release(Pad& pad, int control);
    void ReleaseAll(Pad& pad);

    InputState& m_input;
    OverlayLayer* m_overlays;
    std::map<SDL_JoystickID, Pad> m_pads;
};

}  // namespace lh::desktop
