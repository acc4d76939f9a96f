/*
 * Applies the stored music, sound and vibration settings to audio sources and toggle images, and
 * moves between scenes. The preference store holds the truth: toggles write it, while opening the
 * panel silences the sources without changing it, so closing can restore them from there. The
 * pause flag and the `loading` value live in the shared GameManager. The navigation methods clear
 * the pause flag, stop tweens and hide the MREC around their scene load, and two of them load only
 * after a short delay.
 */
#include "flow/SettingPopup.hpp"

#include <string>

#include "ads/AdsManager.hpp"
#include "ads/LinkOpener.hpp"
#include "flow/MenuHelpers.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/SoundManager.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/tween/Tween.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"

namespace lh {

namespace {
constexpr const char* kMusicObject = "BgS";
constexpr const char* kMenuScene = "0.Main Menu";
constexpr const char* kLoadingScene = "Loading";
constexpr int kMenuBuildIndex = 1;
constexpr int kSelectionBuildIndex = 3;
// The two values below go into GameManager's `loading`, the same field that waitingforSound2 hands
// to LoadScene as its argument.
constexpr std::int32_t kSelectionLoading = 2;
constexpr std::int32_t kSelectionBtnLoading = 0;
constexpr const char* kHomePlacement = "Interstitial";

// Only an exact 1 counts as on; every other stored number reads as off.
bool IsOn(std::string_view key) { return Engine::Current().prefs().GetInt(key) == PrefKeys::kYes; }

// A source that is unset or gone is skipped without a log entry, so the remaining ones still get
// their volume.
void SetVolume(const Ref<AudioSource>& source, float volume) {
    if (AudioSource* s = source.Get()) s->volume = volume;
}

// The four sources of the shared sound player; a scene without one has nothing to set.
void SetEffects(float effect, float effect2, float loop, float loop1) {
    SoundManager* sound = SoundManager::instance();
    if (!sound) {
        Log::Warning("SettingPopup: no SoundManager in the scene; effect volumes not set");
        return;
    }
    SetVolume(sound->effectSource, effect);
    SetVolume(sound->effectSource2, effect2);
    SetVolume(sound->loopSource, loop);
    SetVolume(sound->loopSource1, loop1);
}

// Changes the Image on the button's own object, not one on a child. `field` serves only the log,
// and on either error the look stays as it was.
void SetImage(const Ref<Button>& button, const std::shared_ptr<Sprite>& sprite,
              std::string_view field) {
    Button* b = button.Get();
    if (!b) {
        Log::Error("SettingPopup: " + std::string(field) + " is not set");
        return;
    }
    if (auto* image = b->gameObject().GetComponent<Image>()) image->sprite = sprite;
    else Log::Error("SettingPopup: " + std::string(field) + " \"" + b->gameObject().Path() + "\" has no Image");
}

// Each way out of the scene runs this before it requests its load or schedules a delayed one.
void KillTweens() { tween::KillAll(false); }

// Clears the flag that settingPanelOpen sets. The time scale is separate, and the callers that
// reset it do so themselves.
void Unpause() { GameManager::Instance().ForPause = false; }

// Every way out of the panel takes its MREC along: the next scene has no panel to close, and an
// MREC left up would sit over its buttons until settings was opened there again.
void HideMrec() {
    if (AdsManager* ads = AdsManager::Instance()) ads->HideMREC();
}
}  // namespace

// BGSound is not among the fields because Awake finds it by name. The two waitingforSound methods
// are registered under the same strings that the Invoke calls pass.
void SettingPopup::Register(TypeRegistry& registry) {
    registry.Register<SettingPopup>("SettingPopup")
        .Field("SettingPanelPopup", &SettingPopup::SettingPanelPopup)
        .Field("set_btn_main", &SettingPopup::set_btn_main)
        .Field("MusicButton", &SettingPopup::MusicButton)
        .Field("MusicOn", &SettingPopup::MusicOn)
        .Field("MusicOff", &SettingPopup::MusicOff)
        .Field("VolumeButton", &SettingPopup::VolumeButton)
        .Field("VolumeOn", &SettingPopup::VolumeOn)
        .Field("VolumeOff", &SettingPopup::VolumeOff)
        .Field("VibrationButton", &SettingPopup::VibrationButton)
        .Field("VibrationOn", &SettingPopup::VibrationOn)
        .Field("VibrationOff", &SettingPopup::VibrationOff)
        .Method("MusicBtn", &SettingPopup::MusicBtn)
        .Method("VolumeBtn", &SettingPopup::VolumeBtn)
        .Method("VolumeBtn2", &SettingPopup::VolumeBtn2)
        .Method("Vibration_On", &SettingPopup::Vibration_On)
        .Method("settingPanelOpen", &SettingPopup::settingPanelOpen)
        .Method("settingPanelClose", &SettingPopup::settingPanelClose)
        .Method("HomeBtn", &SettingPopup::HomeBtn)
        .Method("final_home_btn", &SettingPopup::final_home_btn)
        .Method("SelectionScene", &SettingPopup::SelectionScene)
        .Method("SelectionBtn", &SettingPopup::SelectionBtn)
        .Method("next", &SettingPopup::next)
        .Method("nextforload", &SettingPopup::nextforload)
        .Method("back", &SettingPopup::back)
        .Method("re", &SettingPopup::re)
        .Method("rate_us", &SettingPopup::rate_us)
        .Method("soundbgmon", &SettingPopup::soundbgmon)
        .Method("soundbgmoff", &SettingPopup::soundbgmoff)
        .Method("waitingforSound", &SettingPopup::waitingforSound)
        .Method("waitingforSound2", &SettingPopup::waitingforSound2);
}

namespace {
// The active "BgS" that is not on its way out: a second copy of the music object destroys itself
// when its scene starts (the first one survives scene loads), and the panel must not keep that one.
GameObject* FindMusicObject(Engine& engine) {
    // Remembers the first "BgS" that is about to be destroyed, used only if the whole walk finds
    // no lasting one. With a dying copy under the first root and a live one under the second, the
    // live one is returned.
    GameObject* fallback = nullptr;
    auto search = [&](auto&& self, GameObject& o) -> GameObject* {
        // An inactive object ends the search of its whole branch, since nothing below it can be
        // active in the hierarchy.
        if (!o.activeInHierarchy()) return nullptr;
        if (o.name() == kMusicObject) {
            if (!o.IsDestroyPending()) return &o;
            if (!fallback) fallback = &o;
        }
        for (const auto& child : o.children())
            if (GameObject* found = self(self, *child)) return found;
        return nullptr;
    };
    // Depth first, root by root, and the first lasting match ends the walk. The result is null
    // only when no active object bears the name.
    for (GameObject* root : engine.Roots())
        if (GameObject* found = search(search, *root)) return found;
    return fallback;
}
}  // namespace

void SettingPopup::Awake() {
    // A miss here is logged but not final: SetMusicVolume searches again whenever the reference is
    // empty.
    BGSound = Ref<GameObject>(FindMusicObject(engine()));
    if (!BGSound)
        Log::Error("SettingPopup on \"" + gameObject().Path() +
                   "\": the scene has no object named \"BgS\"; music volume cannot be set");
}

void SettingPopup::SetMusicVolume(float volume) {
    // The object found when the panel was created may have been a copy that removed itself.
    if (!BGSound) BGSound = Ref<GameObject>(FindMusicObject(engine()));
    // Still null when the repeated search found nothing. The volume is then dropped, though the
    // stored setting that callers write is unaffected.
    GameObject* music = BGSound.Get();
    if (!music) {
        Log::Error("SettingPopup: no \"BgS\" music object; music volume not set");
        return;
    }
    if (auto* source = music->GetComponent<AudioSource>()) source->volume = volume;
    else Log::Error("SettingPopup: \"" + music->Path() + "\" has no AudioSource");
}

// Used at start and when the panel closes. A stored "Volume" of 1 gives the effect sources 1 and 1
// and the loops 0.5 and 0.5; anything else gives four zeros.
void SettingPopup::ApplyStoredVolume() {
    if (IsOn(PrefKeys::kVolume)) SetEffects(kEffectOn, kEffectOn, kHalf, kHalf);
    else SetEffects(0, 0, 0, 0);
}

void SettingPopup::Start() {
    PreferenceStore& prefs = engine().prefs();
    // Despite its name, the key holds 1 once the first run is over. The first run seeds all three
    // settings as on and returns early, leaving the toggle images as the scene has them.
    if (prefs.GetInt(PrefKeys::kIsFirstTime) != PrefKeys::kYes) {
        prefs.SetInt(PrefKeys::kIsFirstTime, PrefKeys::kYes);
        prefs.SetInt(PrefKeys::kMusic, PrefKeys::kYes);
        prefs.SetInt(PrefKeys::kVolume, PrefKeys::kYes);
        prefs.SetInt(PrefKeys::kVibration, PrefKeys::kYes);
        SetEffects(kEffectOn, kEffectOn, kHalf, kHalf);
        SetMusicVolume(1);
        return;
    }
    ApplyStoredVolume();
    SetImage(VolumeButton, IsOn(PrefKeys::kVolume) ? VolumeOn : VolumeOff, "VolumeButton");
    const bool music = IsOn(PrefKeys::kMusic);
    SetMusicVolume(music ? 1.0f : 0.0f);
    SetImage(MusicButton, music ? MusicOn : MusicOff, "MusicButton");
    // The scene gives the toggle its on look; a stored "off" must show after a relaunch too.
    SetImage(VibrationButton, IsOn(PrefKeys::kVibration) ? VibrationOn : VibrationOff,
             "VibrationButton");
}

void SettingPopup::MusicBtn() {
    menu::PlayButtonClick();
    PreferenceStore& prefs = engine().prefs();
    // Store, volume and image change together in both branches; soundbgmon and settingPanelClose
    // later rebuild the volume from the store alone.
    if (IsOn(PrefKeys::kMusic)) {
        SetImage(MusicButton, MusicOff, "MusicButton");
        prefs.SetInt(PrefKeys::kMusic, 0);
        SetMusicVolume(0);
    } else {
        prefs.SetInt(PrefKeys::kMusic, PrefKeys::kYes);
        SetMusicVolume(1);
        SetImage(MusicButton, MusicOn, "MusicButton");
    }
}

// The result tells the caller whether the press is used up. Both volume buttons return on true;
// going on would store the sound as on again in the same press.
bool SettingPopup::TurnSoundOffIfOn() {
    if (!IsOn(PrefKeys::kVolume)) return false;
    SetImage(VolumeButton, VolumeOff, "VolumeButton");
    engine().prefs().SetInt(PrefKeys::kVolume, 0);
    SetEffects(0, 0, 0, 0);
    return true;
}

// In the menu, turning sound on sets all four sources to 0.5. The next ApplyStoredVolume, for
// example when the panel closes, raises the two effect sources to 1.
void SettingPopup::VolumeBtn() {
    menu::PlayButtonClick();
    if (TurnSoundOffIfOn()) return;
    engine().prefs().SetInt(PrefKeys::kVolume, PrefKeys::kYes);
    // Outside the menu the new setting reaches the sources when the panel closes.
    if (engine().ActiveScene().name == kMenuScene) SetEffects(kHalf, kHalf, kHalf, kHalf);
    SetImage(VolumeButton, VolumeOn, "VolumeButton");
}

// Differs from VolumeBtn in reaching the sources at once in whichever scene is active, and in
// giving the second effect source 1 while the first gets 0.5.
void SettingPopup::VolumeBtn2() {
    menu::PlayButtonClick();
    if (TurnSoundOffIfOn()) return;
    engine().prefs().SetInt(PrefKeys::kVolume, PrefKeys::kYes);
    SetEffects(kHalf, kEffectOn, kHalf, kHalf);
    SetImage(VolumeButton, VolumeOn, "VolumeButton");
}

void SettingPopup::Vibration_On() {
    menu::PlayButtonClick();
    PreferenceStore& prefs = engine().prefs();
    if (IsOn(PrefKeys::kVibration)) {
        prefs.SetInt(PrefKeys::kVibration, 0);
        SetImage(VibrationButton, VibrationOff, "VibrationButton");
    } else {
        prefs.SetInt(PrefKeys::kVibration, PrefKeys::kYes);
        // Lets the player feel the setting just switched on; switching it off gives no such
        // signal.
        engine().device().Vibrate();
        SetImage(VibrationButton, VibrationOn, "VibrationButton");
    }
}

void SettingPopup::settingPanelOpen() {
    menu::PlayButtonClick();
    menu::SetActiveChecked(SettingPanelPopup, true, "SettingPopup", "SettingPanelPopup");
    GameManager::Instance().ForPause = true;
    // Only the sources go silent here. The stored "Music" and "Volume" stay as they are, which is
    // what lets settingPanelClose bring the right levels back.
    SetEffects(0, 0, 0, 0);
    SetMusicVolume(0);
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowMREC();
}

void SettingPopup::settingPanelClose() {
    HideMrec();
    Unpause();
    // Reads the store afresh, so a toggle pressed while the panel was open takes effect here.
    SetMusicVolume(IsOn(PrefKeys::kMusic) ? 1.0f : 0.0f);
    ApplyStoredVolume();
    menu::SetActiveChecked(SettingPanelPopup, false, "SettingPopup", "SettingPanelPopup");
    // Sets normal speed whatever the scale was before the panel opened; the earlier value is not
    // kept.
    Time::SetTimeScale(1);
    // After the volumes: the click is heard only when sound is on.
    menu::PlayButtonClick();
}

void SettingPopup::HomeBtn() {
    menu::PlayButtonClick();
    Unpause();
    KillTweens();
    Time::SetTimeScale(1);
    // Nothing after this call uses the panel object; the ad calls go through the shared manager.
    // The other navigation methods keep to the same order.
    engine().LoadScene(kMenuBuildIndex);
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->ShowInterstitial(kHomePlacement);
        ads->HideMREC();
    }
}

// A second registered name for the same action, so buttons bound to either one behave alike.
void SettingPopup::final_home_btn() { HomeBtn(); }

// Stores 2 in `loading`, yet the delayed waitingforSound loads build index 1 and does not read
// that value.
void SettingPopup::SelectionScene() {
    Unpause();
    GameManager::Instance().loading = kSelectionLoading;
    KillTweens();
    Invoke("waitingforSound", kSelectionDelay);
    HideMrec();
}

// Plays the click after the 0.25 second delay, since SelectionScene itself plays none.
void SettingPopup::waitingforSound() {
    menu::PlayButtonClick();
    engine().LoadScene(kMenuBuildIndex);
}

// Goes straight to build index 3 without a delay, and leaves 0 in `loading`, where SelectionScene
// leaves 2.
void SettingPopup::SelectionBtn() {
    menu::PlayButtonClick();
    Unpause();
    KillTweens();
    Time::SetTimeScale(1);
    GameManager::Instance().loading = kSelectionBtnLoading;
    engine().LoadScene(kSelectionBuildIndex);
    HideMrec();
}

// The target is read when the 0.15 second delay ends, not at the press: if `loading` is 2 at that
// moment, scene 2 is loaded, even if it held another value before.
void SettingPopup::nextforload() {
    KillTweens();
    Unpause();
    Invoke("waitingforSound2", kNextDelay);
    HideMrec();
}

void SettingPopup::waitingforSound2() { engine().LoadScene(GameManager::Instance().loading); }

// Loads the "Loading" scene by name and leaves `loading` as it found it, whereas back sets it
// first.
void SettingPopup::next() {
    KillTweens();
    Unpause();
    engine().LoadScene(kLoadingScene);
    HideMrec();
}

void SettingPopup::back(int x) {
    KillTweens();
    // Hides the button that opens the panel, so it cannot be pressed while the scene change is
    // pending.
    menu::SetActiveChecked(set_btn_main, false, "SettingPopup", "set_btn_main");
    // Written before the load is requested, so the new value is in place when "Loading" starts:
    // back(4) leaves 4 there.
    GameManager::Instance().loading = x;
    Unpause();
    engine().LoadScene(kLoadingScene);
    HideMrec();
}

void SettingPopup::re() {
    menu::PlayButtonClick();
    KillTweens();
    Time::SetTimeScale(1);
    Unpause();
    // Takes the index from the active scene, so the same button restarts whichever scene it sits
    // in.
    engine().LoadScene(engine().ActiveScene().buildIndex);
    HideMrec();
}

void SettingPopup::rate_us() {
    menu::PlayButtonClick();
    LinkOpener::Open(LinkOpener::StorePage(),
                     "SettingPopup on \"" + gameObject().Path() + "\", rate_us");
}

// Asks for music but obeys the stored choice: with "Music" off the source is kept at 0 and the
// toggle image is left alone.
void SettingPopup::soundbgmon() {
    if (IsOn(PrefKeys::kMusic)) {
        SetMusicVolume(1);
        SetImage(MusicButton, MusicOn, "MusicButton");
    } else {
        SetMusicVolume(0);
    }
}

// Mutes without storing anything, so a later soundbgmon can bring the music back if the player has
// it on.
void SettingPopup::soundbgmoff() { SetMusicVolume(0); }

}  // namespace lh
