/*
 * Fades a list of on-screen controls in or out according to the input used last. OnEnable and
 * Update both run Apply, which gathers the setting and the input state, lets the static rule Shown
 * decide, keeps the answer in m_shown and writes it to each control's CanvasGroup.
 */
#include "flow/TouchControls.hpp"

#include <algorithm>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace lh {

void TouchControls::Register(TypeRegistry& registry) {
    registry.Register<TouchControls>("TouchControls").Field("controls", &TouchControls::controls);
}

bool TouchControls::Shown(TouchControlsMode mode, bool touchOnly, long lastTouch,
                          long lastKeyboard, long lastGamepad) {
    switch (mode) {
        case TouchControlsMode::Shown: return true;
        case TouchControlsMode::Hidden: return false;
        case TouchControlsMode::Auto: break;
    }
    // The comparison is strict, so before any input (0 > 0) the controls stay hidden unless the
    // device is touch-only. With touch at 7, keyboard at 5 and gamepad at 6, 7 > 6 shows them.
    return touchOnly || lastTouch > std::max(lastKeyboard, lastGamepad);
}

void TouchControls::OnEnable() { Apply(); }

void TouchControls::Update() { Apply(); }

void TouchControls::Apply() {
    const InputState& input = InputState::Of(engine());
    m_shown = Shown(ControlSettings::Of(engine()).touchControls(), input.touchOnly(),
                    input.lastUse(InputDevice::Touch), input.lastUse(InputDevice::Keyboard),
                    input.lastUse(InputDevice::Gamepad));
    for (const Ref<GameObject>& ref : controls) {
        GameObject* control = ref.Get();
        if (!control) {
            // One flag covers the whole list and Apply runs on every update, so without it the log
            // would fill up.
            if (!m_reported)
                Log::Error("TouchControls on \"" + gameObject().Path() +
                           "\": an entry of \"controls\" names no object; it is skipped");
            m_reported = true;
            continue;
        }
        CanvasGroup* group = control->GetComponent<CanvasGroup>();
        if (!group) group = &control->AddComponent<CanvasGroup>();
        // Faded out and out of the pointer's reach, but live: the actions still press it.
        group->alpha = m_shown ? 1.0f : 0.0f;
        group->blocksRaycasts = m_shown;
    }
}

}  // namespace lh
