#pragma once
// Shows the on-screen run and jump buttons while touch is the input in use (always on a
// touch-only device) and hides them after keyboard or gamepad use, unless the player's setting
// says always or never. Hidden buttons stay live: the keys and gamepad press them through their
// named actions, so every way of playing drives the same bindings.

#include <vector>

#include "gameplay/ControlSettings.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

/// On the canvas of the gameplay scene's controls. Main thread only.
class TouchControls : public Behaviour {
public:
    /// Registers the type and its field.
    static void Register(TypeRegistry& registry);

    /// The buttons shown and hidden; each gets a CanvasGroup if it has none.
    std::vector<Ref<GameObject>> controls;

    /// Whether the controls are shown: by `mode` when it is not auto; else on a touch-only
    /// device, or when the last touch came after the last keyboard and gamepad use (the
    /// ordinals of InputState::lastUse; 0 for never). Mouse use changes nothing.
    static bool Shown(TouchControlsMode mode, bool touchOnly, long lastTouch, long lastKeyboard,
                      long lastGamepad);

    /// Whether the controls are shown now.
    bool shown() const { return m_shown; }

    /// Applies the rule at once, so the first frame drawn is right.
    void OnEnable() override;
    /// Follows the input and the setting.
    void Update() override;

private:
    void Apply();

    bool m_shown = true;
    bool m_reported = false;  // a control without an object is named once
};

}  // namespace lh
