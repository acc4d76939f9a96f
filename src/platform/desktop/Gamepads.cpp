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
        added.cdevice.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = i;
        Handle(added);
    }
}

int Gamepads::count() const {
    int n = 0;
    for (auto& [id, pad] : m_pads) n += pad.controller != nullptr;
    return n;
}

void Gamepads::Press(Pad& pad, int control, const char* action) {
    if (!pad.held.emplace(control, action).second) return;
    m_input.ActionPress(action);
}

void Gamepads::Release(Pad& pad, int control) {
    auto it = pad.held.find(control);
    if (it == pad.held.end()) return;
    m_input.ActionRelease(it->second);
    pad.held.erase(it);
}

void Gamepads::ReleaseAll(Pad& pad) {
    for (auto& [control, action] : pad.held) m_input.ActionRelease(action);
    pad.held.clear();
    pad.stick = 0;
}

bool Gamepads::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which);
            if (!c) {
                Log::Warning(std::string("desktop: cannot open the game controller: ") +
                             SDL_GetError());
                return true;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Pad& pad = m_pads[id];
            if (pad.controller) {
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
            const char* action = nullptr;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: action = InputState::kActionJump; break;
                case SDL_CONTROLLER_BUTTON_START: action = InputState::kActionPause; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: action = InputState::kActionLeft; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: action = InputState::kActionRight; break;
                default: break;
            }
            bool modal = m_overlays && m_overlays->modal() != OverlayLayer::ModalKind::None;
            if (down && modal) {
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) m_overlays->Confirm();
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_overlays->Back();
                return true;
            }
            if (!down) {
                Release(pad, event.cbutton.button);
                return true;
            }
            if (action) Press(pad, event.cbutton.button, action);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return true;
            Pad& pad = m_pads[event.caxis.which];
            int value = event.caxis.value;
            int stick = pad.stick;
            if (value <= -kStickPress)
                stick = -1;
            else if (value >= kStickPress)
                stick = 1;
            else if (value > -kStickRelease && value < kStickRelease)
                stick = 0;
            else if ((pad.stick < 0 && value > 0) || (pad.stick > 0 && value < 0))
                stick = 0;
            if (stick == pad.stick) return true;
            Release(pad, kStickControl);
            pad.stick = stick;
            bool modal = m_overlays && m_overlays->modal() != OverlayLayer::ModalKind::None;
            if (modal || stick == 0) return true;
            Press(pad, kStickControl,
                  stick < 0 ? InputState::kActionLeft : InputState::kActionRight);
            return true;
        }
        default: return false;
    }
}

void Gamepads::Rumble() {
    for (auto& [id, pad] : m_pads)
        if (pad.controller)
            SDL_GameControllerRumble(pad.controller, kRumbleLow, kRumbleHigh, kRumbleMilliseconds);
}

}  // namespace lh::desktop
