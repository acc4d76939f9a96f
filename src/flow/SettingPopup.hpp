#pragma once
// The settings panel and the navigation buttons around it: applies and toggles the stored music,
// sound and vibration settings, pauses play while open, and moves between scenes. In the
// gameplay scene it sits on the main camera, where the level controller finds it.

#include <memory>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Button;
class GameObject;
class Sprite;
class TypeRegistry;

/// Settings panel behaviour. Main thread only.
class SettingPopup : public Behaviour {
public:
    /// Volume of the effect sources when sound is on.
    static constexpr float kEffectOn = 1.0f;
    /// Volume of the loop sources when sound is on, and of every source after VolumeBtn turns
    /// sound on in the menu.
    static constexpr float kHalf = 0.5f;
    /// Delay before waitingforSound runs, in seconds.
    static constexpr float kSelectionDelay = 0.25f;
    /// Delay before waitingforSound2 runs, in seconds.
    static constexpr float kNextDelay = 0.15f;

    /// Registers the type, its fields and its button methods.
    static void Register(TypeRegistry& registry);

    /// The settings panel.
    Ref<GameObject> SettingPanelPopup;
    /// The button that opens the panel.
    Ref<GameObject> set_btn_main;
    /// Music toggle; the Image on its object shows MusicOn or MusicOff.
    Ref<Button> MusicButton;
    std::shared_ptr<Sprite> MusicOn;
    std::shared_ptr<Sprite> MusicOff;
    /// Sound toggle; image VolumeOn or VolumeOff.
    Ref<Button> VolumeButton;
    std::shared_ptr<Sprite> VolumeOn;
    std::shared_ptr<Sprite> VolumeOff;
    /// Vibration toggle; image VibrationOn or VibrationOff.
    Ref<Button> VibrationButton;
    std::shared_ptr<Sprite> VibrationOn;
    std::shared_ptr<Sprite> VibrationOff;
    /// The background-music object, found by the name "BgS" when the behaviour is created.
    Ref<GameObject> BGSound;

    /// Finds "BgS".
    void Awake() override;
    /// Seeds the settings on the first run, else applies the stored ones and shows all three
    /// on their toggles.
    void Start() override;

    // Toggles.
    void MusicBtn();
    void VolumeBtn();
    void VolumeBtn2();
    void Vibration_On();

    // The panel.
    void settingPanelOpen();
    void settingPanelClose();

    // Navigation.
    void HomeBtn();
    void final_home_btn();
    void SelectionScene();
    void SelectionBtn();
    void next();
    void nextforload();
    void back(int x);
    void re();

    /// Opens the app's store page.
    void rate_us();

    // Music, from the level controller.
    void soundbgmon();
    void soundbgmoff();

    // Targets of delayed calls.
    void waitingforSound();
    void waitingforSound2();

private:
    void SetMusicVolume(float volume);
    /// Turns sound off when it is on (image, store, sources); false when it was off already.
    bool TurnSoundOffIfOn();
    /// Effect and loop volumes from the stored "Volume".
    void ApplyStoredVolume();
};

}  // namespace lh
