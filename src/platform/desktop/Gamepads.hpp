#pragma once
// Internal to lh_desktop. Game controllers, plugged in and out while the game runs. Their
// buttons and the left stick's four directions are the engine's Gamepad keys, which the default
// bindings map onto the named actions (the stick and the d-pad run, A jumps, Start pauses) and
// the UI's focus uses to move and press (d-pad and stick move, shoulders cycle, A presses, B
// lets go); vibration is a rumble.

#include <SDL2/SDL.h>

#include <map>
#include <optional>

#include "platform/input/Key.hpp"

namespace lh {
class InputState;
}

namespace lh::desktop {

class OverlayLayer;

/// The open controllers and what each holds. Main thread only.
class Gamepads {
public:
    /// Stick deflection that presses a stick direction, and the smaller one that releases it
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
    /// The engine key of a controller button (SDL_GameControllerButton); empty for buttons the
    /// engine does not use.
    static std::optional<Key> KeyOf(int button);

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for a pad known only by its events
        std::map<int, Key> held;     // control (button, or a stick axis control) -> key
        int stickX = 0, stickY = 0;  // -1 left/up, 0 centre, 1 right/down (SDL's axis signs)
    };
    /// Controls of the stick's two axes, apart from SDL's button numbers.
    static constexpr int kStickXControl = -1, kStickYControl = -2;
    /// A control of the pad went down: its key is pressed once, however often it reports.
    void Press(Pad& pad, int control, Key key);
    void Release(Pad& pad, int control);
    void ReleaseAll(Pad& pad);
    /// Applies a stick axis, with hysteresis; `negative` and `positive` are its two keys.
    void MoveStick(Pad& pad, int control, int value, int& state, Key negative, Key positive);

    InputState& m_input;
    OverlayLayer* m_overlays;
    std::map<SDL_JoystickID, Pad> m_pads;
    std::map<Key, int> m_keyHolders;  // pads holding each key: it goes up when the last lets go
};

}  // namespace lh::desktop
