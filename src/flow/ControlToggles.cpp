/*
 * Each button handler plays the click, changes one setting in the engine's ControlSettings and
 * then calls Refresh, which redraws all three labels from what the settings report at that moment.
 * No setting is cached here, so the refresh in OnEnable also picks up changes made elsewhere while
 * the panel was closed. The only state kept is m_reported, which limits the error about each
 * missing label to one.
 */
#include "flow/ControlToggles.hpp"

#include "flow/MenuHelpers.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {
const char* OnOff(bool on) { return on ? "On" : "Off"; }
}  // namespace

void ControlToggles::Register(TypeRegistry& registry) {
    using Self = ControlToggles;
    registry.Register<ControlToggles>("ControlToggles")
        .Field("TouchLabel", &Self::TouchLabel)
        .Field("CoyoteLabel", &Self::CoyoteLabel)
        .Field("BufferLabel", &Self::BufferLabel)
        .Method("TouchControlsBtn", &Self::TouchControlsBtn)
        .Method("CoyoteTimeBtn", &Self::CoyoteTimeBtn)
        .Method("JumpBufferBtn", &Self::JumpBufferBtn);
}

std::string ControlToggles::TouchText(TouchControlsMode mode) {
    switch (mode) {
        case TouchControlsMode::Shown: return "Touch: On";
        case TouchControlsMode::Hidden: return "Touch: Off";
        // Auto leaves the switch for the return below it, so a value outside the enum also reads
        // "Touch: Auto" and every path returns a string.
        case TouchControlsMode::Auto: break;
    }
    return "Touch: Auto";
}

std::string ControlToggles::CoyoteText(bool on) { return std::string("Coyote: ") + OnOff(on); }

std::string ControlToggles::BufferText(bool on) { return std::string("Buffer: ") + OnOff(on); }

void ControlToggles::TouchControlsBtn() {
    menu::PlayButtonClick();
    ControlSettings& settings = ControlSettings::Of(engine());
    // Three presses come full circle: Auto, Shown, Hidden, Auto. A new mode needs a case here, or
    // a press would leave it unchanged.
    switch (settings.touchControls()) {
        case TouchControlsMode::Auto: settings.SetTouchControls(TouchControlsMode::Shown); break;
        case TouchControlsMode::Shown: settings.SetTouchControls(TouchControlsMode::Hidden); break;
        case TouchControlsMode::Hidden: settings.SetTouchControls(TouchControlsMode::Auto); break;
    }
    Refresh();
}

void ControlToggles::CoyoteTimeBtn() {
    menu::PlayButtonClick();
    ControlSettings& settings = ControlSettings::Of(engine());
    settings.SetCoyoteTime(!settings.coyoteTime());
    Refresh();
}

void ControlToggles::JumpBufferBtn() {
    menu::PlayButtonClick();
    ControlSettings& settings = ControlSettings::Of(engine());
    settings.SetJumpBuffer(!settings.jumpBuffer());
    Refresh();
}

void ControlToggles::OnEnable() { Refresh(); }

void ControlToggles::Refresh() {
    const ControlSettings& settings = ControlSettings::Of(engine());
    SetLabel(TouchLabel, "TouchLabel", TouchText(settings.touchControls()));
    SetLabel(CoyoteLabel, "CoyoteLabel", CoyoteText(settings.coyoteTime()));
    SetLabel(BufferLabel, "BufferLabel", BufferText(settings.jumpBuffer()));
}

void ControlToggles::SetLabel(const Ref<Text>& label, const char* field, const std::string& text) {
    if (Text* t = label.Get()) {
        t->text = text;
        return;
    }
    // The field's first letter picks its bit: 'T' gives 1, 'C' gives 2, anything else 4. With the
    // touch and buffer labels unset, the first Refresh leaves m_reported at 1 | 4 = 5. A further
    // label must not share a letter or fall into the last case, or one missing label would silence
    // the other.
    const unsigned bit = field[0] == 'T' ? 1u : field[0] == 'C' ? 2u : 4u;
    // Refresh runs on every press and every opening, so without this test the same error would be
    // logged each time.
    if (m_reported & bit) return;
    m_reported |= bit;
    Log::Error("ControlToggles on \"" + gameObject().Path() + "\": field \"" + field +
               "\" names no Text; the toggle works but its label stays as it is");
}

}  // namespace lh
