#pragma once
// The settings panel's control toggles: how the on-screen run and jump buttons are shown, and
// the two jump assists. Each press changes and stores the setting and relabels its toggle.

#include <string>

#include "gameplay/ControlSettings.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Text;
class TypeRegistry;

/// On the settings panel. Main thread only.
class ControlToggles : public Behaviour {
public:
    /// Registers the type, its label fields and its button methods.
    static void Register(TypeRegistry& registry);

    /// Labels of the three toggles; each shows its setting ("Touch: Auto", "Coyote: Off").
    Ref<Text> TouchLabel;
    Ref<Text> CoyoteLabel;
    Ref<Text> BufferLabel;

    /// The label text of each setting.
    static std::string TouchText(TouchControlsMode mode);
    static std::string CoyoteText(bool on);
    static std::string BufferText(bool on);

    /// Steps the touch controls through auto, always shown and always hidden.
    void TouchControlsBtn();
    /// Switches coyote time on or off.
    void CoyoteTimeBtn();
    /// Switches the jump buffer on or off.
    void JumpBufferBtn();

    /// Shows the stored settings each time the panel opens.
    void OnEnable() override;

private:
    void Refresh();
    void SetLabel(const Ref<Text>& label, const char* field, const std::string& text);
    unsigned m_reported = 0;  // bits: a missing label is named once
};

}  // namespace lh
