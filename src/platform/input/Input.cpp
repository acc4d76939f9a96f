/*
 * Forwards each static call to the InputState of the current engine, so callers need no engine
 * reference. Nothing is stored here: key, touch and action state all live in that object.
 */
#include "platform/input/Input.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/InputState.hpp"

namespace lh {

namespace {
// Looked up anew on every call, so the answers follow whichever engine is current at that moment.
InputState& State() { return InputState::Of(Engine::Current()); }
}  // namespace

int Input::touchCount() { return State().touchCount(); }
bool Input::multiTouchEnabled() { return State().multiTouchEnabled(); }
void Input::SetMultiTouchEnabled(bool enabled) { State().SetMultiTouchEnabled(enabled); }
bool Input::GetKey(Key key) { return State().GetKey(key); }
bool Input::GetKeyDown(Key key) { return State().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return State().GetKeyUp(key); }
bool Input::GetKeyboardKeyDown(std::string_view action) {
    return State().KeyboardKeyWentDown(action);
}
bool Input::GetAction(std::string_view action) { return State().GetAction(action); }
bool Input::GetActionDown(std::string_view action) { return State().GetActionDown(action); }
bool Input::GetActionUp(std::string_view action) { return State().GetActionUp(action); }

}  // namespace lh
