#pragma once
// Turns the frame's pointer and action events into button presses, releases and clicks.

#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/input/InputState.hpp"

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
///   action's up releases that button (with a click).
/// Presses held while the event system or its module stop handling input are dropped without
/// a release.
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

    /// Joins the live event systems (at the end: the current one stays current).
    void OnEnable() override;
    /// Drops its presses and leaves the live event systems.
    void OnDisable() override;

private:
    void DropPresses();

    std::map<int, Ref<Button>> m_byPointer;
    std::map<std::string, Ref<Button>> m_byAction;
};

}  // namespace lh
