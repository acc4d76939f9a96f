#pragma once
// Turns the frame's pointer and action events into button presses, releases and clicks.

#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/FocusNavigator.hpp"

namespace lh {

class Button;
class Engine;

/// The UI event system. Of the live event systems the one that became live first is current;
/// only the current one handles input, and only while the InputModule on its object is live.
/// Each frame, in the Input phase after the input was applied:
/// - a pointer down hits the topmost raycast target (a Graphic with raycastTarget, or a Button)
///   under the point, and presses the nearest live Button at or above it;
/// - a pointer up releases the button that pointer pressed, with a click when it is still over
///   the point;
/// - an action down presses the topmost live, interactable Button whose `action` names it; the
///   action's up releases that button (with a click);
/// - focus keys (see FocusCommand) move the keyboard and gamepad focus among the buttons a
///   pointer could press (UiWorld::FocusTargets): Tab and the shoulders cycle in hierarchy
///   order, arrows, d-pad and stick go to the nearest button that way, Return and gamepad A
///   press the focused button and release it (with a click) when they go up, gamepad B lets go
///   of the focus. The first focus key shows the focus (on the first button, or the last for
///   Shift+Tab). The input gives a key to the focus only when the focus uses it (TakesKey);
///   keys it does not take keep driving their actions.
/// Presses held while the event system or its module stop handling input are dropped without
/// a release; the focus drops as soon as its button cannot take it any more.
class EventSystem : public Behaviour {
public:
    /// The current event system of the running engine; null when none is live.
    static EventSystem* current();
    /// The current event system of `engine`.
    static EventSystem* current(Engine& engine);

    /// Handles one frame's events; the UI's Input-phase hook calls it on the current system.
    void Process(const std::vector<InputEvent>& events);
    /// True while this system and the InputModule on its object are live.
    bool HandlesInput() const;

    /// The button with the keyboard and gamepad focus; null when none.
    Button* focused() const { return m_focus.Get(); }
    /// Gives `button` the focus (null: none). One that cannot take it loses it at the next frame.
    void SetFocus(Button* button);
    /// Whether the focus takes a press of `key` now: Tab and the shoulders whenever a button
    /// can take the focus; arrows, d-pad and stick too, unless a button that can take it claims
    /// the run actions ("left", "right": then they run); Return, gamepad A and B while a button
    /// has the focus. Never while the system does not handle input.
    bool TakesKey(Key key) const;

    /// Joins the live event systems (at the end: the current one stays current).
    void OnEnable() override;
    /// Drops its presses and leaves the live event systems.
    void OnDisable() override;

private:
    void DropPresses();
    /// Drops the focus when its button cannot take it any more.
    void CheckFocus();
    /// A focus key the input gave to the focus went down / up.
    void FocusKeyDown(Key key);
    void FocusKeyUp(Key key);
    /// Live run buttons (actions "left" or "right") among `targets`.
    static bool RunButtonsAmong(const std::vector<FocusTarget>& targets);

    std::map<int, Ref<Button>> m_byPointer;
    std::map<std::string, Ref<Button>> m_byAction;
    std::map<Key, Ref<Button>> m_byKey;  // buttons pressed through the focus, by the key
    Ref<Button> m_focus;
};

}  // namespace lh
