/*
 * Collects raw key, pointer, touch and action requests and turns them into one consistent picture
 * per frame. The feeding methods only append to m_queue; BeginFrame, which Of hooks into the
 * engine's Input phase, drops the previous frame's transitions, applies the queue in order and
 * then brings every known action up to date. An action is held through a bound key or a direct
 * press, and SyncAction is the one place that compares this with the last known state and reports
 * a change. Requests made after BeginFrame has run therefore show up in the next frame.
 */
#include "platform/input/InputState.hpp"

#include <algorithm>

#include "platform/core/Log.hpp"

namespace lh {

// Default bindings: several keys can drive one action, which stays held until the last of them is
// up.
InputState::InputState() {
    for (Key k : {Key::LeftArrow, Key::A, Key::GamepadDpadLeft, Key::GamepadStickLeft})
        BindKey(k, kActionLeft);
    for (Key k : {Key::RightArrow, Key::D, Key::GamepadDpadRight, Key::GamepadStickRight})
        BindKey(k, kActionRight);
    for (Key k : {Key::Space, Key::UpArrow, Key::GamepadA}) BindKey(k, kActionJump);
    for (Key k : {Key::Escape, Key::P, Key::GamepadStart}) BindKey(k, kActionPause);
}

InputState& InputState::Of(Engine& engine) {
    // Must be asked before Service, after which the state exists and would no longer look new. The
    // hook has to be added just once: a second BeginFrame in a frame would wipe the transitions
    // found by the first.
    bool fresh = engine.FindService<InputState>() == nullptr;
    InputState& state = engine.Service<InputState>();
    if (fresh)
        engine.AddPhaseHook(
            FramePhase::Input, [&state] { state.BeginFrame(); }, kApplyOrder);
    return state;
}

void InputState::PressKey(Key key) { m_queue.push_back({Pending::Kind::KeyPress, key}); }
void InputState::ReleaseKey(Key key) { m_queue.push_back({Pending::Kind::KeyRelease, key}); }

void InputState::PointerDown(Vector2 screenPoint, int pointerId) {
    // Mouse and touch share one pointerId field in InputEvent, so a mouse id of 0 or more would
    // pass for a finger.
    if (pointerId >= 0) {
        Log::Error("input: pointer id " + std::to_string(pointerId) +
                   " is a touch id; mouse pointers use negative ids (event ignored)");
        return;
    }
    m_queue.push_back({Pending::Kind::PointerDown, Key::None, pointerId, screenPoint});
}

void InputState::PointerUp(Vector2 screenPoint, int pointerId) {
    if (pointerId >= 0) {
        Log::Error("input: pointer id " + std::to_string(pointerId) +
                   " is a touch id; mouse pointers use negative ids (event ignored)");
        return;
    }
    m_queue.push_back({Pending::Kind::PointerUp, Key::None, pointerId, screenPoint});
}

void InputState::TouchBegin(int fingerId, Vector2 screenPoint) {
    if (fingerId < 0) {
        Log::Error("input: finger id " + std::to_string(fingerId) +
                   " is negative; touches use ids from 0 (event ignored)");
        return;
    }
    m_queue.push_back({Pending::Kind::TouchBegin, Key::None, fingerId, screenPoint});
}

// No sign check is needed: a negative finger never gets into m_touches, so Apply warns about it
// and drops it.
void InputState::TouchEnd(int fingerId, Vector2 screenPoint) {
    m_queue.push_back({Pending::Kind::TouchEnd, Key::None, fingerId, screenPoint});
}

void InputState::ActionPress(std::string_view action) {
    // The name is copied because the queue is read later, when the caller's view may no longer be
    // valid.
    m_queue.push_back({Pending::Kind::ActionPress, Key::None, 0, {}, std::string(action)});
}

void InputState::ActionRelease(std::string_view action) {
    m_queue.push_back({Pending::Kind::ActionRelease, Key::None, 0, {}, std::string(action)});
}

void InputState::BindKey(Key key, std::string action) {
    // Registers the action so BeginFrame visits it. This must come before the next line, which
    // moves the name away. Binding the same pair twice adds two entries, and UnbindKey removes one
    // at a time.
    m_actionHeld.try_emplace(action, false);
    m_bindings.emplace_back(key, std::move(action));
}

bool InputState::UnbindKey(Key key, std::string_view action) {
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [&](auto& b) { return b.first == key && b.second == action; });
    if (it == m_bindings.end()) return false;
    // The action stays in m_actionHeld, so if this key was holding it, the next BeginFrame sends
    // the ActionUp.
    m_bindings.erase(it);
    return true;
}

void InputState::SetActionKeys(std::string_view action, const std::vector<Key>& keys) {
    std::erase_if(m_bindings, [&](auto& b) { return b.second == action; });
    for (Key k : keys) BindKey(k, std::string(action));
    // With an empty key list BindKey is not called, so the action is registered here; it can still
    // be driven by ActionPress.
    m_actionHeld.try_emplace(std::string(action), false);
}

void InputState::CaptureNextKey() {
    // Capture goes from Off to Waiting here, to Caught on the next fresh key press in Apply, and
    // back to Off when the key is taken or the capture is cancelled. Calling this again discards a
    // caught key nobody took.
    m_capture = Capture::Waiting;
    m_capturedKey = Key::None;
}

void InputState::CancelKeyCapture() {
    m_capture = Capture::Off;
    m_capturedKey = Key::None;
}

std::optional<Key> InputState::TakeCapturedKey() {
    // Gives the key once; while still waiting, or after it was taken, the result is empty.
    if (m_capture != Capture::Caught) return std::nullopt;
    m_capture = Capture::Off;
    return std::exchange(m_capturedKey, Key::None);
}

// Values are positions in the order of use, not times: the larger one is more recent, and 0 means
// the device was not used.
long InputState::lastUse(InputDevice device) const {
    auto it = m_lastUse.find(device);
    return it == m_lastUse.end() ? 0 : it->second;
}

void InputState::Used(InputDevice device) {
    m_lastDevice = device;
    m_lastUse[device] = ++m_uses;
}

bool InputState::KeyboardKeyWentDown(std::string_view action) const {
    return std::any_of(m_bindings.begin(), m_bindings.end(), [&](auto& b) {
        // Relies on the order of the Key enum, with gamepad keys from GamepadA up; Apply splits
        // devices at the same point. Keys claimed by a capture or the key taker do not count.
        return b.second == action && b.first < Key::GamepadA && m_keysDown.contains(b.first) &&
               !m_takenKeys.contains(b.first);
    });
}

bool InputState::GetAction(std::string_view action) const {
    auto it = m_actionHeld.find(action);
    return it != m_actionHeld.end() && it->second;
}

bool InputState::GetActionDown(std::string_view action) const {
    // An action pressed and released within one frame is in both sets, so GetActionDown and
    // GetActionUp can both be true.
    return m_actionsDown.find(action) != m_actionsDown.end();
}

bool InputState::GetActionUp(std::string_view action) const {
    return m_actionsUp.find(action) != m_actionsUp.end();
}

// Returns copies, each action once even if the key was bound to it twice.
std::vector<std::string> InputState::ActionsOf(Key key) const {
    std::vector<std::string> out;
    for (auto& [k, action] : m_bindings)
        if (k == key && std::find(out.begin(), out.end(), action) == out.end())
            out.push_back(action);
    return out;
}

bool InputState::ActionHeldNow(const std::string& action) const {
    // One source is enough: with Space and UpArrow both held, letting go of Space leaves the jump
    // action held. A key in m_takenKeys is physically down but drives no action.
    if (auto it = m_directPresses.find(action); it != m_directPresses.end() && it->second > 0)
        return true;
    return std::any_of(m_bindings.begin(), m_bindings.end(), [&](auto& b) {
        Key k = b.first;
        return b.second == action && m_heldKeys.contains(k) && !m_takenKeys.contains(k);
    });
}

void InputState::SyncAction(const std::string& action) {
    bool now = ActionHeldNow(action);
    // Creates a false entry for an action seen for the first time, such as one that is pressed
    // directly and has no binding.
    bool& before = m_actionHeld[action];
    // Only a change gets past this line, so a second key for an action already held adds no second
    // ActionDown.
    if (now == before) return;
    before = now;
    InputEvent e;
    e.type = now ? InputEvent::Type::ActionDown : InputEvent::Type::ActionUp;
    e.action = action;
    (now ? m_actionsDown : m_actionsUp).insert(action);
    m_frameEvents.push_back(std::move(e));
}

void InputState::BeginFrame() {
    // Only the one-frame results are cleared. Held keys, pointers, touches and direct presses
    // carry over until their release arrives.
    m_keysDown.clear();
    m_keysUp.clear();
    m_actionsDown.clear();
    m_actionsUp.clear();
    m_frameEvents.clear();
    // The queue is moved out first, so a request made by a callback during Apply lands in the
    // emptied m_queue and waits for the next frame.
    auto queue = std::move(m_queue);
    m_queue.clear();
    for (const Pending& event : queue) Apply(event);
    // Bindings may have changed since the last frame: an action held by a key that lost its
    // binding is released here, one that gained a held key goes down.
    std::vector<std::string> actions;
    // Names are copied so that SyncAction does not write to the map while it is being walked.
    for (auto& [name, held] : m_actionHeld) actions.push_back(name);
    for (auto& name : actions) SyncAction(name);
}

void InputState::Apply(const Pending& event) {
    using Kind = Pending::Kind;
    InputEvent out;
    switch (event.kind) {
        case Kind::KeyPress:
            if (!m_heldKeys.insert(event.key).second) return;  // auto-repeat of a held key
            Used(event.key >= Key::GamepadA ? InputDevice::Gamepad : InputDevice::Keyboard);
            m_keysDown.insert(event.key);
            out.type = InputEvent::Type::KeyDown;
            out.key = event.key;
            if (m_capture == Capture::Waiting) {
                // The capture comes before the focus: the key is an answer, not a command.
                m_capture = Capture::Caught;
                m_capturedKey = event.key;
                out.captured = true;
            }
            // The key taker is not asked about a captured key.
            out.taken = out.captured || (m_keyTaker && m_keyTaker(event.key));
            // Must happen before the SyncAction calls below, or ActionHeldNow would count the key
            // and the action would go down.
            if (out.taken) m_takenKeys.insert(event.key);
            m_frameEvents.push_back(out);
            for (auto& action : ActionsOf(event.key)) SyncAction(action);
            return;
        case Kind::KeyRelease:
            // A release without a matching press is dropped and produces no event.
            if (m_heldKeys.erase(event.key) == 0) return;
            m_keysUp.insert(event.key);
            out.type = InputEvent::Type::KeyUp;
            out.key = event.key;
            // The release of a taken key is marked taken too, and the mark ends with it, so the
            // next press is judged afresh.
            out.taken = m_takenKeys.erase(event.key) > 0;
            m_frameEvents.push_back(out);
            for (auto& action : ActionsOf(event.key)) SyncAction(action);
            return;
        case Kind::PointerDown:
        case Kind::TouchBegin: {
            bool touch = event.kind == Kind::TouchBegin;
            // A finger beyond the first with multi-touch off still says touch is in use.
            Used(touch ? InputDevice::Touch : InputDevice::Mouse);
            if (touch) {
                if (m_touches.contains(event.id) || m_ignoredTouches.contains(event.id)) {
                    Log::Warning("input: finger " + std::to_string(event.id) +
                                 " touched down twice without lifting; ignored");
                    return;
                }
                if (!m_multiTouch && !m_touches.empty()) {
                    // The finger is remembered so that its lift passes without a warning. It stays
                    // ignored until then: if finger 0 lifts while finger 1 is ignored, finger 1
                    // does not take over.
                    m_ignoredTouches.insert(event.id);
                    return;
                }
                m_touches[event.id] = event.position;
            } else if (!m_heldPointers.insert(event.id).second) {
                Log::Warning("input: pointer " + std::to_string(event.id) +
                             " went down twice without going up; ignored");
                return;
            }
            out.type = InputEvent::Type::PointerDown;
            out.pointerId = event.id;
            out.position = event.position;
            m_frameEvents.push_back(out);
            return;
        }
        case Kind::PointerUp:
        case Kind::TouchEnd: {
            bool touch = event.kind == Kind::TouchEnd;
            if (touch) {
                // Ignored fingers are checked first, since they are not in m_touches and would set
                // off the warning below.
                if (m_ignoredTouches.erase(event.id) > 0) return;
                if (m_touches.erase(event.id) == 0) {
                    Log::Warning("input: finger " + std::to_string(event.id) +
                                 " lifted without touching down; ignored");
                    return;
                }
            } else if (m_heldPointers.erase(event.id) == 0) {
                return;  // a button held before the window had focus
            }
            out.type = InputEvent::Type::PointerUp;
            out.pointerId = event.id;
            out.position = event.position;
            m_frameEvents.push_back(out);
            return;
        }
        case Kind::ActionPress:
            // Presses are counted: after two presses the first release leaves the count at 1 and
            // the action held, and the second sends the ActionUp.
            ++m_directPresses[event.action];
            SyncAction(event.action);
            return;
        case Kind::ActionRelease: {
            auto it = m_directPresses.find(event.action);
            // An extra release is dropped, so the count cannot fall below 0 and swallow a later
            // press.
            if (it == m_directPresses.end() || it->second == 0) return;
            --it->second;
            SyncAction(event.action);
            return;
        }
    }
}

}  // namespace lh
