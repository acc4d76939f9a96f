/*
 * Update compares the device's background count with the last one seen, and a difference means the
 * player has been away. If the setting is on and a level is being played, it then opens the
 * settings panel through popup. The setting is read from the preferences each time, so a press of
 * the toggle counts from the next trip.
 */
#include "flow/FocusPause.hpp"

#include "flow/Main.hpp"
#include "flow/MenuHelpers.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/SettingPopup.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void FocusPause::Register(TypeRegistry& registry) {
    registry.Register<FocusPause>("FocusPause")
        .Field("popup", &FocusPause::popup)
        .Field("toggleLabel", &FocusPause::toggleLabel)
        .Method("FocusPauseBtn", &FocusPause::FocusPauseBtn);
}

bool FocusPause::IsOn() const {
    return engine().prefs().GetInt(PrefKeys::kFocusPause, PrefKeys::kYes) == PrefKeys::kYes;
}

void FocusPause::Start() {
    // Trips made before this object started are not counted, so they cannot pause the level at
    // once.
    m_backgroundSeen = engine().device().BackgroundCount();
    ShowToggle();
}

bool FocusPause::InLevel() const {
    const Main* level = engine().FindObjectOfType<Main>();
    if (!level || level->isover || GameManager::Instance().ForPause) return false;
    const SettingPopup* panel = popup.Get();
    // A missing popup counts as a closed panel, which lets Update get as far as reporting it.
    const GameObject* shown = panel ? panel->SettingPanelPopup.Get() : nullptr;
    return !(shown && shown->activeInHierarchy());
}

void FocusPause::Update() {
    const int count = engine().device().BackgroundCount();
    if (count == m_backgroundSeen) return;
    // Recorded before the checks, so a trip made in a menu or with the setting off is used up and
    // cannot open the panel later. A jump from 3 to 5 between two frames opens it once.
    m_backgroundSeen = count;
    if (!IsOn() || !InLevel()) return;
    SettingPopup* panel = popup.Get();
    if (!panel) {
        Log::Error("FocusPause on \"" + gameObject().Path() +
                   "\": popup is not set; the level is not paused");
        return;
    }
    panel->settingPanelOpen();
}

void FocusPause::FocusPauseBtn() {
    menu::PlayButtonClick();
    engine().prefs().SetInt(PrefKeys::kFocusPause, IsOn() ? 0 : PrefKeys::kYes);
    ShowToggle();
}

void FocusPause::ShowToggle() {
    if (Text* label = toggleLabel.Get()) label->text = IsOn() ? "On" : "Off";
}

}  // namespace lh
