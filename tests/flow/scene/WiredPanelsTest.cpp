// What the shipped scenes bind beyond the buttons' own operations, played in the real scenes on
// the manual simulators: the finish particles' sound and the win panel's celebration, a failed
// level skipped by a rewarded ad, and the settings toggles' sound after each flip.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "flow/level/LevelWorld.hpp"
#include "flow/Main.hpp"
#include "flow/SoundManager.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/ui/Button.hpp"

namespace lh::test {
namespace {

constexpr int kMainMenu = 1;
constexpr int kGamePlay = 2;
constexpr double kAdSeconds = 3;  // how long a rewarded ad runs
constexpr const char* kSettingsButton = "Main Camera/SettingsCanvas/SettingsButton";
constexpr const char* kSoundToggle = "Main Camera/SettingsCanvas/SettingsPanel/Window/SoundRow/SoundBg/Sound";

/// The volume `clip` plays at on `source`, or -1 when it does not play there.
float VolumeOf(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
    for (const AudioVoice& voice : source->Voices())
        if (voice.clip == clip) return voice.volume;
    return -1;
}

void Tap(Engine& engine, const char* path) {
    GameObject* object = engine.FindIncludingInactive(path);
    ASSERT_NE(object, nullptr) << path;
    auto* button = object->GetComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Press()) << path;
    button->Release(true);
}

class WiredPanels : public ::testing::Test {
protected:
    void Load(int scene) {
        ASSERT_EQ(world.LoadBuildList(), "");
        ASSERT_TRUE(world.engine->LoadSceneNow(scene));
        world.Frame();
        sound = SoundManager::instance();
        ASSERT_NE(sound, nullptr);
    }
    Main& Controller() { return *world.engine->Find("GameController")->GetComponent<Main>(); }

    LevelWorld world{[](sdk::sim::SimSettings& s) {
        s.max.rewarded.showDuration = kAdSeconds;
        s.admob.rewarded.showDuration = kAdSeconds;
    }};
    SoundManager* sound = nullptr;
};

TEST_F(WiredPanels, TheDoorParticlesSoundAndTheWinPanelCelebrates) {
    Load(kGamePlay);
    Main& main = Controller();
    main.finapartichar->SetActive(true);  // as the character does at the exit door
    EXPECT_GE(VolumeOf(sound->effectSource, sound->parti), 0.0f);

    main.OnLevelWin();
    EXPECT_GE(VolumeOf(sound->effectSource, sound->LevelClear), 0.0f);
    EXPECT_TRUE(std::any_of(sound->celeb.begin(), sound->celeb.end(), [&](const auto& clip) {
        return VolumeOf(sound->effectSource, clip) >= 0.0f;
    })) << "one celebration clip plays with the win";
}

TEST_F(WiredPanels, AFailedLevelIsSkippedByARewardedAdFromTheFailPanel) {
    Load(kGamePlay);
    world.Run(6.0f);  // the kit is up and a rewarded ad is loaded
    ASSERT_EQ(GameManager::Instance().LevelSelected, 0);
    Controller().OnLevelFail();
    world.Run(6.5f);  // the revive countdown runs out into the fail panel
    ASSERT_TRUE(world.engine->FindIncludingInactive("GameUI/FailPanel")->activeSelf());

    Tap(*world.engine, "GameUI/FailPanel/Window/Skip");
    EXPECT_EQ(Controller().currentreward, 3);
    for (int i = 0; i < 60 * 10 && GameManager::Instance().LevelSelected == 0; ++i) world.Frame();
    world.Frame();  // the scene load asked for by the reward
    EXPECT_EQ(world.fullScreen.Count(sdk::sim::SimFormat::Rewarded), 1);
    EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
    EXPECT_EQ(world.engine->prefs().GetInt("Level1"), 1) << "the skipped-to level is unlocked";
    EXPECT_EQ(world.engine->prefs().GetInt("Level"), 1);
    EXPECT_FALSE(Controller().isover) << "the next level runs";
}

TEST_F(WiredPanels, ASettingsToggleSoundsAfterItsFlip) {
    world.prefs.SetInt("IsFirstTime", 1);
    world.prefs.SetInt("Volume", 1);
    world.prefs.SetInt("Music", 1);
    Load(kMainMenu);
    Tap(*world.engine, kSettingsButton);

    Tap(*world.engine, kSoundToggle);  // off: the flip is silent
    EXPECT_EQ(VolumeOf(sound->effectSource2, sound->toggle), 0.0f);
    world.Run(1.0f);
    Tap(*world.engine, kSoundToggle);  // on again, in the menu at once: the flip is heard
    EXPECT_EQ(VolumeOf(sound->effectSource2, sound->toggle), 0.5f);
}

}  // namespace
}  // namespace lh::test
