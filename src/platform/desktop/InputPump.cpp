/*
 * Sorts each SDL event to one taker: a window hook, an overlay, the engine's input or the
 * controllers. Pointer positions are first turned into output pixels with the origin at the bottom
 * left, using the sizes last given to SetSizes. Presses passed to the game are remembered by key,
 * mouse button or finger, and a release is forwarded only when its press is on record. Losing the
 * focus empties the key and button records by releasing what they hold.
 */
#include "platform/desktop/InputPump.hpp"

#include "platform/desktop/Gamepads.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/input/InputState.hpp"

namespace lh::desktop {

InputPump::InputPump(InputState& input, Gamepads* gamepads, OverlayLayer* overlays,
                     WindowHooks hooks)
    : m_input(input), m_gamepads(gamepads), m_overlays(overlays), m_hooks(std::move(hooks)) {}

// Both sizes are kept at 1 or more, so MousePoint never divides by zero, even for a window
// reported as 0 by 0.
void InputPump::SetSizes(Vector2 windowPoints, Vector2 outputPixels) {
    m_window = {std::max(1.0f, windowPoints.x), std::max(1.0f, windowPoints.y)};
    m_output = {std::max(1.0f, outputPixels.x), std::max(1.0f, outputPixels.y)};
}

// Adding half a point aims at the middle of the point instead of its corner, and y is flipped
// because SDL counts it from the top. With a 1280x720 window and 2560x1440 output, the mouse at
// (0, 0) becomes (1, 1439).
Vector2 InputPump::MousePoint(int x, int y) const {
    float sx = m_output.x / m_window.x, sy = m_output.y / m_window.y;
    return {(static_cast<float>(x) + 0.5f) * sx, m_output.y - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, so only the
// output size matters here.
Vector2 InputPump::TouchPoint(float x, float y) const {
    return {x * m_output.x, (1 - y) * m_output.y};
}

// Letters, digits 1 to 9 and F1 to F12 are mapped by their distance from the first of the run,
// which needs Key to list them in the same unbroken order. SDL places 0 after 9, so it has its own
// case below.
std::optional<Key> InputPump::KeyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        default: return std::nullopt;
    }
}

void InputPump::PollAll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

void InputPump::ReleaseEverything() {
    // Keys let go while another window had the focus never send their release here.
    for (Key k : m_heldKeys) m_input.ReleaseKey(k);
    m_heldKeys.clear();
    // The pointer is lifted at a point off the screen, so the release does not land on whatever
    // lies under the mouse.
    for (int id : m_heldButtons) m_input.PointerUp({-1, -1}, id);
    m_heldButtons.clear();
}

// Compares with the state last reported, so a minimise followed by a focus loss calls the hook
// once: the second event finds the state already false.
void InputPump::UpdateAppState() {
    const bool foreground = m_focused && !m_minimised;
    if (foreground == m_foreground) return;
    m_foreground = foreground;
    if (m_hooks.appState) m_hooks.appState(foreground);
}

void InputPump::Handle(const SDL_Event& e) {
    bool modal = m_overlays && m_overlays->modal() != OverlayLayer::ModalKind::None;
    switch (e.type) {
        case SDL_QUIT:
            if (m_hooks.quit) m_hooks.quit();
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (m_hooks.resized) m_hooks.resized();
                    return;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (m_hooks.minimised) m_hooks.minimised(true);
                    m_minimised = true;
                    UpdateAppState();
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (m_hooks.minimised) m_hooks.minimised(false);
                    m_minimised = false;
                    UpdateAppState();
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases go out before the appState hook hears of the background.
                    ReleaseEverything();
                    m_focused = false;
                    UpdateAppState();
                    return;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m_focused = true;
                    UpdateAppState();
                    return;
                default: return;
            }
        case SDL_KEYDOWN: {
            if (e.key.repeat) return;
            SDL_Scancode code = e.key.keysym.scancode;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Checked before overlays and the game, so the shortcut works over a modal too. It is
            // not recorded as held, so its key-up passes nothing on.
            if (code == SDL_SCANCODE_F11 ||
                (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
                if (m_hooks.toggleFullscreen) m_hooks.toggleFullscreen();
                return;
            }
            auto key = KeyOf(code);
            if (key && m_overlays && m_overlays->Key(*key)) return;
            if (modal) {
                // An unmapped key is an empty optional, which equals none of these, so it is
                // simply swallowed.
                if (key == Key::Escape) m_overlays->Back();
                if (key == Key::Return || key == Key::Space) m_overlays->Confirm();
                return;  // the game does not see keys pressed on an overlay
            }
            if (!key) return;
            m_heldKeys.insert(*key);
            m_input.PressKey(*key);
            return;
        }
        case SDL_KEYUP: {
            auto key = KeyOf(e.key.keysym.scancode);
            // A key pressed before an overlay opened is still released here, while one an overlay
            // took has no record and is ignored.
            if (key && m_heldKeys.erase(*key)) m_input.ReleaseKey(*key);
            return;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign; negating it gives the same direction on
            // either setting.
            const int notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (m_overlays) m_overlays->Wheel(notches);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the touch itself is handled
            // 0 marks a button the engine has no pointer id for, and such events are dropped.
            int id = e.button.button == SDL_BUTTON_LEFT     ? InputState::kMouseLeft
                     : e.button.button == SDL_BUTTON_RIGHT  ? InputState::kMouseRight
                     : e.button.button == SDL_BUTTON_MIDDLE ? InputState::kMouseMiddle
                                                            : 0;
            if (id == 0) return;
            Vector2 p = MousePoint(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (m_overlays && m_overlays->PointerDown(p)) return;
                m_heldButtons.insert(id);
                m_input.PointerDown(p, id);
            } else {
                if (m_overlays && m_overlays->PointerUp(p)) return;
                if (m_heldButtons.erase(id)) m_input.PointerUp(p, id);
            }
            return;
        }
        case SDL_FINGERDOWN: {
            Vector2 p = TouchPoint(e.tfinger.x, e.tfinger.y);
            if (m_overlays && m_overlays->PointerDown(p)) {
                // Remembered so that this finger's release goes to the overlay even if it lifts
                // elsewhere.
                m_overlayFingers.insert(e.tfinger.fingerId);
                return;
            }
            if (m_fingers.contains(e.tfinger.fingerId)) return;
            // The lowest free id, as a phone numbers its touches.
            auto taken = [&](int n) {
                for (auto& [finger, used] : m_fingers)
                    if (used == n) return true;
                return false;
            };
            // With fingers on 0 and 1, lifting the first frees 0, and the next finger down gets 0
            // again, not 2.
            int id = 0;
            while (taken(id)) ++id;
            m_fingers[e.tfinger.fingerId] = id;
            m_input.TouchBegin(id, p);
            return;
        }
        case SDL_FINGERUP: {
            Vector2 p = TouchPoint(e.tfinger.x, e.tfinger.y);
            if (m_overlayFingers.erase(e.tfinger.fingerId)) {
                if (m_overlays) m_overlays->PointerUp(p);
                return;
            }
            auto it = m_fingers.find(e.tfinger.fingerId);
            if (it == m_fingers.end()) return;
            m_input.TouchEnd(it->second, p);
            m_fingers.erase(it);
            return;
        }
        default:
            if (m_gamepads) m_gamepads->Handle(e);
            return;
    }
}

}  // namespace lh::desktop
