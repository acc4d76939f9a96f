/*
 * Checks the connection on a change of scene and puts up a popup when there is none. OnEnable
 * subscribes to the engine's notification, which leads through CheckInternet to hidden banners and
 * ShowPopup(true); Retry runs the other way, with ShowPopup(false) first and the banners after.
 * ShowPopup records in m_pausing whether it stopped time or audio, and OnDisable reads that to
 * undo the pause if the popup is still up.
 */
#include "ads/NoInternetPopup.hpp"

#include <exception>

#include "ads/AdConstants.hpp"
#include "ads/AdsManager.hpp"
#include "ads/MobileToast.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/JavaClass.hpp"
#include "platform/java/JavaObject.hpp"

namespace lh {

namespace {

constexpr std::string_view kWifiManagerClass = "android.net.wifi.WifiManager";
constexpr std::string_view kIntentClass = "android.content.Intent";
constexpr std::string_view kPickWifiAction = "ACTION_PICK_WIFI_NETWORK";
constexpr std::string_view kWifiService = "wifi";

}  // namespace

void NoInternetPopup::Register(TypeRegistry& registry) {
    registry.Register<NoInternetPopup>("NoInternetPopup")
        .Field("Popup", &NoInternetPopup::Popup)
        .Field("PauseTimeScale", &NoInternetPopup::PauseTimeScale)
        .Field("MuteAudioListner", &NoInternetPopup::MuteAudioListner)
        .Method("Retry", &NoInternetPopup::Retry)
        .Method("ShowToast", &NoInternetPopup::ShowToast)
        .Method("OpenWifiSettings", &NoInternetPopup::OpenWifiSettingsFromButton);
}

void NoInternetPopup::OnEnable() {
    // Zero means no subscription. A second enable without a disable between keeps the existing
    // handler, so one scene change does not run the check twice; OnDisable sets the id back to
    // zero so that a later enable subscribes again.
    if (m_sceneChangedSubscription != 0) return;
    // Through a Ref: another handler of the same notification may take this behaviour away.
    m_sceneChangedSubscription = engine().OnActiveSceneChanged(
        [self = Ref<NoInternetPopup>(this)](const SceneInfo& previous, const SceneInfo& next) {
            NoInternetPopup* popup = self.Get();
            if (popup && popup->IsLive()) popup->OnActiveSceneChanged(previous, next);
        });
}

void NoInternetPopup::OnDisable() {
    // True only after ShowPopup(true) with at least one of the two flags set. Disabling a watch
    // whose popup is not up therefore leaves alone a time scale or audio pause that other code has
    // set.
    if (m_pausing) {
        if (PauseTimeScale) Time::SetTimeScale(1.0f);
        if (MuteAudioListner) AudioListener::SetPause(false);
        m_pausing = false;
    }
    if (m_sceneChangedSubscription == 0) return;
    engine().RemoveActiveSceneChanged(m_sceneChangedSubscription);
    m_sceneChangedSubscription = 0;
}

void NoInternetPopup::OnActiveSceneChanged(const SceneInfo&, const SceneInfo&) {
    if (!AdConstants::IsDebugBuild()) CheckInternet();
}

// A scene change 2.9 seconds after start returns at the first test and no later check is
// scheduled, so the next check comes with the next scene change; at 3.0 seconds the check goes
// ahead.
void NoInternetPopup::CheckInternet() {
    // Real time, not game time: a paused game still has a clock for this.
    if (Time::realtimeSinceStartup() < kStartupGraceSeconds) return;
    if (AdConstants::InternetAvailable()) return;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Log::Error("NoInternetPopup on '" + gameObject().name() +
                   "': offline, but there is no ads manager whose banners to hide");
    } else {
        ads->HideAllBanners();
    }
    // Offline is worth telling the player: the popup offers Retry and the Wi-Fi picker.
    ShowPopup(true);
}

void NoInternetPopup::Retry() {
    if (!AdConstants::InternetAvailable()) {
        ShowToast();
        return;
    }
    // Hidden before the manager is looked up, so a missing manager costs the banners but still
    // lets the player back into the game.
    ShowPopup(false);
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->ResumeAllBanners();
        return;
    }
    Log::Error("NoInternetPopup on '" + gameObject().name() +
               "': no ads manager; no banner is brought back");
}

void NoInternetPopup::ShowPopup(bool value) {
    if (GameObject* popup = Popup.Get()) {
        popup->SetActive(value);
    } else {
        Log::Error("NoInternetPopup on '" + gameObject().name() +
                   "': Popup is not set; nothing to " + (value ? "show" : "hide"));
    }
    if (PauseTimeScale) Time::SetTimeScale(value ? 0.0f : 1.0f);
    if (MuteAudioListner) AudioListener::SetPause(value);
    // Every hide clears this, so a popup closed by Retry leaves OnDisable nothing to undo.
    m_pausing = value && (PauseTimeScale || MuteAudioListner);
}

void NoInternetPopup::ShowToast() {
    if (engine().device().SystemLanguage() == "English") {
        MobileToast::Show(kNoInternetToast, false);
        return;
    }
    try {
        OpenWifiSettings();
    } catch (...) {
        // Whatever stops the picker from opening, the player still learns why nothing works.
        MobileToast::Show(kNoInternetToast, false);
    }
}

void NoInternetPopup::OpenWifiSettings() {
    java::JavaClass player(java::kPlayerClass);
    java::JavaObject activity = player.GetStatic<java::JavaObject>(java::kCurrentActivityField);
    java::JavaObject context = activity.Call<java::JavaObject>("getApplicationContext");
    java::JavaClass wifiManager(kWifiManagerClass);
    // Asked for as the platform expects before its picker is started; the answer is not used.
    context.Call<java::JavaObject>("getSystemService", kWifiService);
    java::JavaObject intent = java::JavaObject::New(kIntentClass);
    // The constant holds the name of a static field, not the action itself, so the action string
    // is read from the Wi-Fi manager class before it goes into the intent.
    intent.Call("setAction", wifiManager.GetStatic<std::string>(kPickWifiAction));
    activity.Call("startActivity", intent);
}

// Registered under the name "OpenWifiSettings", so a scene button gets this catching version,
// while ShowToast calls the throwing one and needs the exception to fall back to its toast.
void NoInternetPopup::OpenWifiSettingsFromButton() {
    try {
        OpenWifiSettings();
    } catch (const std::exception& e) {
        Log::Error("NoInternetPopup on '" + gameObject().name() +
                   "': the Wi-Fi picker could not be opened: " + e.what());
    }
}

}  // namespace lh
