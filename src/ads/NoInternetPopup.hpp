#pragma once
// The connectivity watch: on every change of the active scene it checks the internet; offline,
// it hides every banner and MREC of the ads manager (which remembers what was wanted) and shows
// the no-internet popup, whose Retry brings the banners back once the connection is there.

#include "platform/core/Behaviour.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Object.hpp"

namespace lh {

struct SceneInfo;
class TypeRegistry;

/// Reacts only while enabled. Main thread only (the engine raises the scene change there).
class NoInternetPopup final : public Behaviour {
public:
    /// Registers the type, its scene fields and its button methods.
    static void Register(TypeRegistry& registry);

    /// The no-internet popup.
    Ref<GameObject> Popup;
    /// While the popup shows the time scale is 0; when it is hidden, 1.
    bool PauseTimeScale = false;
    /// While the popup shows the engine's global audio is paused; when it is hidden, resumed.
    bool MuteAudioListner = false;

    /// Starts watching the active scene.
    void OnEnable() override;
    /// Stops watching; a popup still up gives back the time scale and the audio it paused, as
    /// its scene may be leaving without Retry.
    void OnDisable() override;

    /// Bound to the popup's retry button: still offline, ShowToast; online, hides the popup and
    /// brings back the banners that were wanted.
    void Retry();
    /// English system language: the toast "No Internet Connection!". Any other: the Wi-Fi
    /// picker, or the toast when it cannot be opened. Never throws.
    void ShowToast();
    /// Opens the system's Wi-Fi picker through the Java bridge; a failure of the bridge reaches
    /// the caller as a java::JavaException.
    void OpenWifiSettings();

    /// The shown toast's text.
    static constexpr const char* kNoInternetToast = "No Internet Connection!";
    /// Real time after start during which scene changes are not checked, in seconds.
    static constexpr float kStartupGraceSeconds = 3.0f;

private:
    void OnActiveSceneChanged(const SceneInfo& previous, const SceneInfo& next);
    void CheckInternet();
    void ShowPopup(bool value);
    /// What the Wi-Fi button calls: a failure is written to the engine's error log, as the
    /// engine reports a button handler that throws, instead of ending the app.
    void OpenWifiSettingsFromButton();

    int m_sceneChangedSubscription = 0;  // 0: not watching
    bool m_pausing = false;              // ShowPopup(true) paused time or audio, not yet undone
};

}  // namespace lh
