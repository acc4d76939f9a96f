/*
 * Turns SDL controller events into key presses and releases on the input state, with the overlays
 * asked first. Each pad remembers which of its controls hold which key, and a count per key,
 * shared by the pads, lets the key go only when its last holder does. Handle is the entry point
 * for connecting, removal, buttons and sticks; OpenAttached feeds it made-up events for pads that
 * are already plugged in.
 */
#include "platform/desktop/Gamepads.hpp"

#include "platform/core/Log.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/input/InputState.hpp"

namespace lh::desktop {

Gamepads::Gamepads(InputState& input, OverlayLayer* overlays)
    : m_input(input), m_overlays(overlays) {}

Gamepads::~Gamepads() {
    for (auto& [id, pad] : m_pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

void Gamepads::OpenAttached() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_Event added{};
        // Goes through Handle so that there is one way to open a pad. SDL may report the same
        // device again, which Handle recognises.
        added.cdevice.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = i;
        Handle(added);
    }
}

std::optional<Key> Gamepads::KeyOf(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::GamepadA;
        case SDL_CONTROLLER_BUTTON_B: return Key::GamepadB;
        case SDL_CONTROLLER_BUTTON_START: return Key::GamepadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::GamepadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::GamepadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::GamepadDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::GamepadDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::GamepadDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::GamepadDpadRight;
        default: return std::nullopt;
    }
}

int Gamepads::count() const {
    int n = 0;
    // Entries without a controller are not counted: an event from a pad that was not opened can
    // create one.
    for (auto& [id, pad] : m_pads) n += pad.controller != nullptr;
    return n;
}

void Gamepads::Press(Pad& pad, int control, Key key) {
    // A control that already holds a key is ignored, so a repeated press does not raise the count
    // twice.
    if (!pad.held.emplace(control, key).second) return;
    // With two pads holding A the count goes 1, 2 and the key is pressed once; the first release
    // brings it to 1 and changes nothing, the second to 0 and releases the key.
    if (m_keyHolders[key]++ == 0) m_input.PressKey(key);
}

void Gamepads::Release(Pad& pad, int control) {
    auto it = pad.held.find(control);
    // Nothing is held when an overlay took the press, so the matching release ends here and the
    // counts stay balanced.
    if (it == pad.held.end()) return;
    if (--m_keyHolders[it->second] == 0) m_input.ReleaseKey(it->second);
    pad.held.erase(it);
}

// Takes the first entry each time because Release erases it, which would invalidate a running
// iterator.
void Gamepads::ReleaseAll(Pad& pad) {
    while (!pad.held.empty()) Release(pad, pad.held.begin()->first);
    pad.stickX = pad.stickY = 0;
}

// Turns an axis into -1, 0 or 1 with two thresholds, so a stick trembling near one of them does
// not flicker. Between the thresholds the state is kept, unless the stick has crossed to the other
// side, which counts as centred.
void Gamepads::MoveStick(Pad& pad, int control, int value, int& state, Key negative, Key positive) {
    int now = state;
    if (value <= -kStickPress)
        now = -1;
    else if (value >= kStickPress)
        now = 1;
    else if (value > -kStickRelease && value < kStickRelease)
        now = 0;
    else if ((state < 0 && value > 0) || (state > 0 && value < 0))
        now = 0;
    if (now == state) return;
    // The old direction is released first, so a stick thrown straight from left to right never
    // holds both keys.
    Release(pad, control);
    // Recorded even if an overlay takes the push, so a stick held over reaches neither overlay nor
    // game again until its state changes.
    state = now;
    // Read before the overlays get the key: should that key close the modal, the same push still
    // does not reach the game.
    bool modal = m_overlays && m_overlays->modal() != OverlayLayer::ModalKind::None;
    if (now != 0 && m_overlays && m_overlays->Key(now < 0 ? negative : positive)) return;
    if (modal || now == 0) return;
    Press(pad, control, now < 0 ? negative : positive);
}

bool Gamepads::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Here `which` is a device index; the other controller events carry the instance id,
            // which is the key of m_pads.
            SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which);
            if (!c) {
                Log::Warning(std::string("desktop: cannot open the game controller: ") +
                             SDL_GetError());
                return true;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Pad& pad = m_pads[id];
            if (pad.controller) {
                // SDL counts openings of a device, so this gives back only the extra one and the
                // pad stays open.
                SDL_GameControllerClose(c);  // opened already (attached at start and reported)
                return true;
            }
            pad.controller = c;
            const char* name = SDL_GameControllerName(c);
            Log::Debug(std::string("desktop: game controller connected: ") + (name ? name : "?"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_pads.find(event.cdevice.which);
            if (it == m_pads.end()) return true;
            ReleaseAll(it->second);  // a pad pulled out mid-run must not leave the runner running
            if (it->second.controller) SDL_GameControllerClose(it->second.controller);
            m_pads.erase(it);
            Log::Debug("desktop: game controller disconnected");
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& pad = m_pads[event.cbutton.which];
            bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            bool modal = m_overlays && m_overlays->modal() != OverlayLayer::ModalKind::None;
            if (down && m_overlays) {
                const auto key = KeyOf(event.cbutton.button);
                if (key && m_overlays->Key(*key)) return true;
            }
            // A modal overlay swallows presses it had no use for, so the game does not react
            // behind it. `modal` implies that m_overlays is set.
            if (down && modal) {
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) m_overlays->Confirm();
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_overlays->Back();
                return true;
            }
            // Releases pass even under a modal overlay; otherwise a button held while it opened
            // would stay pressed in the game.
            if (!down) {
                Release(pad, event.cbutton.button);
                return true;
            }
            if (auto key = KeyOf(event.cbutton.button)) Press(pad, event.cbutton.button, *key);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = m_pads[event.caxis.which];
            // SDL's vertical axis is negative upwards, hence up as the negative key. Other axes
            // are consumed without effect.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                MoveStick(pad, kStickXControl, event.caxis.value, pad.stickX, Key::GamepadStickLeft,
                          Key::GamepadStickRight);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                MoveStick(pad, kStickYControl, event.caxis.value, pad.stickY, Key::GamepadStickUp,
                          Key::GamepadStickDown);
            return true;
        }
        // False tells the caller that the event was not a controller event handled here.
        default: return false;
    }
}

// Shakes every opened pad. The result is ignored, so a pad without rumble simply stays still.
void Gamepads::Rumble() {
    for (auto& [id, pad] : m_pads)
        if (pad.controller)
            SDL_GameControllerRumble(pad.controller, kRumbleLow, kRumbleHigh, kRumbleMilliseconds);
}

}  // namespace lh::desktop
