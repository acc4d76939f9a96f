#pragma once
// A UI button: press, release and click call the methods bound to it in the scene.

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/CallList.hpp"

namespace lh {

/// A button. The current event system presses it when a pointer goes down on it (or on a
/// graphic below it) or when its named action goes down; the release goes to the button that
/// was pressed, wherever the pointer is then. A button that is not live is never pressed.
class Button : public Behaviour {
public:
    /// Off: presses on it do nothing (it still hides what is behind it from the pointer).
    bool interactable = true;
    /// Named input action that presses this button too ("left", "jump" ...); empty for none.
    /// Of several live buttons with the same action, the topmost is pressed.
    std::string action;
    /// Called when the button is pressed.
    CallList onPress;
    /// Called when a press of the button ends (even if it became non-interactable meanwhile).
    CallList onRelease;
    /// Called after onRelease when the press ends over the button and it is interactable.
    CallList onClick;

    /// A press began: runs onPress. Ignored unless live and interactable; false then.
    bool Press();
    /// A press ended: runs onRelease, then onClick when `overButton` and interactable.
    void Release(bool overButton);
    /// A press was dropped (the input stopped reaching the UI): no call is made.
    void CancelPress();
    /// Presses not yet released (pointers and actions holding it).
    int pressCount() const { return m_presses; }

    /// A button that stops being live holds no press any more.
    void OnDisable() override { m_presses = 0; }

private:
    int m_presses = 0;
};

}  // namespace lh
