/*
 * Builds small scenes around the settings panel, runs one panel operation and checks what it
 * leaves behind: source volumes, stored settings, button images, the pause flag and scene loads.
 * PanelWorld stores the settings first, then builds the scene and finds the panel and the sound
 * player. The two table tests give every row a fresh world, run the start frame and only then act,
 * so rows cannot influence each other. The last test repeats the sound toggle in the real menu and
 * level scenes, where no hand-made scene stands in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "MenuTestWorld.hpp"
#include "ads/AdsManager.hpp"
#include "flow/SettingPopup.hpp"
#include "flow/SoundManager.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/tween/Tween.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"

namespace lh::test {
namespace {

// The settings panel prefab on the main camera, as the menu and the level hold it, with the
// sound player and the music object it drives.
nlohmann::json PanelScene() {
    // The name given to the third entry is the one PanelWorld looks the panel up by, so the two
    // must change together.
    return nlohmann::json::parse(R"([
      {"prefab": "prefabs/menu_ui/sound_manager.json"},
      {"prefab": "prefabs/menu_ui/music.json"},
      {"prefab": "prefabs/settings_panel.json", "name": "Main Camera", "tag": "MainCamera",
       "components": [{"type": "Camera"}]}])");
}

// The panel is expected to set 0, 0.5 or 1, so a source that still reads 0.25 was not written at
// all. A new expected volume of 0.25 would make that indistinguishable.
constexpr float kUntouched = 0.25f;  // a volume no row sets

// The field order is the order of PanelWorld::Sources(); the rows below fill it by position, for
// example {1, 1, 0.5f, 0.5f, 0} for sound on and music off.
struct Volumes {
    float effect, effect2, loop, loop1, music;
};

// The engine inside `world` owns the panel and the sound player; the two pointers only borrow
// them. Either may be null when the scene lacks its object, which is why the table test asserts
// both before using them.
struct PanelWorld {
    explicit PanelWorld(const std::string& scene, const std::map<std::string, int>& stored = {}) {
        // Stored before the build, so components that read their settings while being created or
        // started already find them.
        for (auto& [k, v] : stored) world.engine->prefs().SetInt(k, v);
        world.Build(scene, PanelScene());
        panel = world.Find<SettingPopup>("Main Camera");
        sound = SoundManager::instance();
    }
    // Read() picks the volumes out by index, so this order is fixed. The first four come from the
    // sound player, while the music source is looked up by object name on each call and must exist
    // in the scene.
    std::vector<AudioSource*> Sources() {
        return {sound->effectSource.Get(), sound->effectSource2.Get(), sound->loopSource.Get(),
                sound->loopSource1.Get(), world.engine->Find("BgS")->GetComponent<AudioSource>()};
    }
    // Writes straight to the sources and leaves the stored settings alone, so the panel still
    // decides by what the row stored.
    void MarkAll() {
        for (AudioSource* s : Sources()) s->volume = kUntouched;
    }
    Volumes Read() {
        auto s = Sources();
        return {s[0]->volume, s[1]->volume, s[2]->volume, s[3]->volume, s[4]->volume};
    }
    FlowWorld world;
    SettingPopup* panel = nullptr;
    SoundManager* sound = nullptr;
};

// One row is a stored state, a scene, an operation and the five volumes expected after it;
// `situation` only labels a failure.
struct VolumeRow {
    const char* situation;
    std::map<std::string, int> stored;
    const char* scene;
    std::function<void(SettingPopup&)> action;  // empty: the scene start itself
    Volumes expected;
};

// All four sets hold IsFirstTime 1. The "first run" row stores nothing instead and expects full
// volumes although neither Volume nor Music is there to say so.
const std::map<std::string, int> kOn{{"IsFirstTime", 1}, {"Volume", 1}, {"Music", 1}};
const std::map<std::string, int> kOff{{"IsFirstTime", 1}, {"Volume", 0}, {"Music", 0}};
const std::map<std::string, int> kSoundOnMusicOff{{"IsFirstTime", 1}, {"Volume", 1}, {"Music", 0}};
const std::map<std::string, int> kSoundOffMusicOn{{"IsFirstTime", 1}, {"Volume", 0}, {"Music", 1}};
constexpr float U = kUntouched;

TEST(SettingPopup, SetsTheVolumesOfTheTableRowByRow) {
    // U in a column means the operation must leave that source alone: the sound toggles never
    // touch music, and MusicBtn touches nothing else. Turning sound on depends on the scene for
    // VolumeBtn, 0.5 on four sources in the menu and no write in the level, whereas VolumeBtn2
    // writes in the level too and lifts effect2 to 1.
    const std::vector<VolumeRow> rows = {
        {"first run", {}, "GamePlay", {}, {1, 1, 0.5f, 0.5f, 1}},
        {"start, sound on, music off", kSoundOnMusicOff, "GamePlay", {}, {1, 1, 0.5f, 0.5f, 0}},
        {"start, sound off, music on", kSoundOffMusicOn, "GamePlay", {}, {0, 0, 0, 0, 1}},
        {"panel open", kOn, "GamePlay", &SettingPopup::settingPanelOpen, {0, 0, 0, 0, 0}},
        {"panel close, sound on, music off", kSoundOnMusicOff, "GamePlay",
         &SettingPopup::settingPanelClose, {1, 1, 0.5f, 0.5f, 0}},
        {"panel close, sound off, music on", kSoundOffMusicOn, "GamePlay",
         &SettingPopup::settingPanelClose, {0, 0, 0, 0, 1}},
        {"VolumeBtn turns sound off", kOn, "GamePlay", &SettingPopup::VolumeBtn, {0, 0, 0, 0, U}},
        {"VolumeBtn turns sound on in the menu", kOff, "0.Main Menu", &SettingPopup::VolumeBtn,
         {0.5f, 0.5f, 0.5f, 0.5f, U}},
        {"VolumeBtn turns sound on in the level", kOff, "GamePlay", &SettingPopup::VolumeBtn,
         {U, U, U, U, U}},
        {"VolumeBtn2 turns sound off", kOn, "GamePlay", &SettingPopup::VolumeBtn2, {0, 0, 0, 0, U}},
        {"VolumeBtn2 turns sound on", kOff, "GamePlay", &SettingPopup::VolumeBtn2,
         {0.5f, 1, 0.5f, 0.5f, U}},
        {"MusicBtn on", kOff, "GamePlay", &SettingPopup::MusicBtn, {U, U, U, U, 1}},
        {"MusicBtn off", kOn, "GamePlay", &SettingPopup::MusicBtn, {U, U, U, U, 0}},
        {"soundbgmon, music on", kOn, "GamePlay", &SettingPopup::soundbgmon, {U, U, U, U, 1}},
        {"soundbgmon, music off", kOff, "GamePlay", &SettingPopup::soundbgmon, {U, U, U, U, 0}},
        {"soundbgmoff", kOn, "GamePlay", &SettingPopup::soundbgmoff, {U, U, U, U, 0}},
    };
    for (const VolumeRow& row : rows) {
        SCOPED_TRACE(row.situation);
        PanelWorld w(row.scene, row.stored);
        ASSERT_NE(w.panel, nullptr);
        ASSERT_NE(w.sound, nullptr);
        // Marked before the start frame, so a row without an action measures what the start wrote
        // and not the volumes the prefabs came with.
        w.MarkAll();
        w.world.Frames(1);  // Start
        if (row.action) {
            // Marked again to wipe out what the start wrote. With sound stored off the start sets
            // the effect volume to 0; after this mark a reading of 0.25 proves that VolumeBtn in
            // the level wrote nothing, where a 0 would have proved nothing.
            w.MarkAll();
            row.action(*w.panel);
        }
        Volumes v = w.Read();
        EXPECT_FLOAT_EQ(v.effect, row.expected.effect);
        EXPECT_FLOAT_EQ(v.effect2, row.expected.effect2);
        EXPECT_FLOAT_EQ(v.loop, row.expected.loop);
        EXPECT_FLOAT_EQ(v.loop1, row.expected.loop1);
        EXPECT_FLOAT_EQ(v.music, row.expected.music);
    }
}

TEST(SettingPopup, SoundTurnedOnInTheLevelReturnsWhenThePanelCloses) {
    PanelWorld w("GamePlay", kOff);
    w.world.Frames(1);
    w.panel->settingPanelOpen();
    EXPECT_TRUE(GameManager::Instance().ForPause);
    EXPECT_TRUE(w.panel->SettingPanelPopup->activeSelf());
    // In the level this changes the stored setting only, so the silence made by opening the panel
    // lasts. Closing then applies the stored values: 1 for the effect, 0.5 for the loop, and still
    // 0 for the music, which was stored off.
    w.panel->VolumeBtn();
    EXPECT_FLOAT_EQ(w.Read().effect, 0);
    w.panel->settingPanelClose();
    Volumes v = w.Read();
    EXPECT_FLOAT_EQ(v.effect, 1);
    EXPECT_FLOAT_EQ(v.loop, 0.5f);
    EXPECT_FLOAT_EQ(v.music, 0);
    EXPECT_FALSE(GameManager::Instance().ForPause);
    EXPECT_FALSE(w.panel->SettingPanelPopup->activeSelf());
}

// Hands out the bare sprite pointer, so the tests compare identity with the panel's own on and off
// sprites. The button's object must carry an Image, as the result of the lookup is used unchecked.
const Sprite* ImageOf(const Ref<Button>& b) {
    return b->gameObject().GetComponent<Image>()->sprite.get();
}

TEST(SettingPopup, TogglesStoreTheirSettingAndShowItOnTheirButtons) {
    // Music is stored on and the other two off, so the start has to show both kinds of image and
    // cannot pass by leaving one default everywhere.
    PanelWorld w("0.Main Menu", {{"IsFirstTime", 1}, {"Volume", 0}, {"Music", 1}, {"vibration", 0}});
    w.world.Frames(1);
    SettingPopup& p = *w.panel;
    EXPECT_EQ(ImageOf(p.VolumeButton), p.VolumeOff.get());
    EXPECT_EQ(ImageOf(p.MusicButton), p.MusicOn.get());
    EXPECT_EQ(ImageOf(p.VibrationButton), p.VibrationOff.get()) << "stored off, shown off";

    p.MusicBtn();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(w.world.engine->prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(ImageOf(p.MusicButton), p.MusicOff.get());
    // Music off: the level controller's soundbgmon keeps the off image.
    p.soundbgmon();
    EXPECT_EQ(ImageOf(p.MusicButton), p.MusicOff.get());

    p.VolumeBtn();
    EXPECT_EQ(w.world.engine->prefs().GetInt("Volume"), 1);
    EXPECT_EQ(ImageOf(p.VolumeButton), p.VolumeOn.get());

    Device& device = w.world.engine->device();
    // Only the difference from this count matters. Switching on adds one vibration and switching
    // off adds none, so both later checks expect before + 1.
    const int before = device.VibrateCount();
    p.Vibration_On();
    EXPECT_EQ(w.world.engine->prefs().GetInt("vibration"), 1);
    EXPECT_EQ(device.VibrateCount(), before + 1);
    EXPECT_EQ(ImageOf(p.VibrationButton), p.VibrationOn.get());
    // The same method also switches off: it flips the stored value, 0 to 1 and now 1 back to 0.
    p.Vibration_On();
    EXPECT_EQ(w.world.engine->prefs().GetInt("vibration", -1), 0);
    EXPECT_EQ(device.VibrateCount(), before + 1);
    EXPECT_EQ(ImageOf(p.VibrationButton), p.VibrationOff.get());
}

struct NavRow {
    const char* operation;
    std::function<void(SettingPopup&)> action;
    // 0 means the load is due by the next frame.
    float delay;            // seconds before the load may happen
    const char* loads;      // the scene loaded
    int loading;            // GameManager::loading afterwards (preset 3)
};

// Every way out takes the panel's MREC along, so none stays over the next scene's buttons.
TEST(SettingPopup, NavigationUnpausesStopsTweensHidesTheMrecAndLoadsItsScene) {
    // back takes an argument, so it needs a lambda where the others can be given as plain member
    // pointers.
    const std::vector<NavRow> rows = {
        {"HomeBtn", &SettingPopup::HomeBtn, 0, "0.Main Menu", 3},
        {"final_home_btn", &SettingPopup::final_home_btn, 0, "0.Main Menu", 3},
        {"SelectionScene", &SettingPopup::SelectionScene, 0.25f, "0.Main Menu", 2},
        {"SelectionBtn", &SettingPopup::SelectionBtn, 0, "LevelSelection", 0},
        {"nextforload", &SettingPopup::nextforload, 0.15f, "LevelSelection", 3},
        {"next", &SettingPopup::next, 0, "Loading", 3},
        {"back(5)", [](SettingPopup& p) { p.back(5); }, 0, "Loading", 5},
        {"re", &SettingPopup::re, 0, "GamePlay", 3},
    };
    for (const NavRow& row : rows) {
        SCOPED_TRACE(row.operation);
        PanelWorld w("GamePlay", kOn);
        auto& ads = w.world.engine->CreateObject("AdsManager").AddComponent<AdsManager>();
        w.world.Frames(1);
        ads.MrecStatus = true;  // the panel is open, its MREC wanted
        GameManager& gm = GameManager::Instance();
        // No operation in the table writes 3, so a row expecting 3 proves the field was left
        // alone, while 2, 0 and 5 can only come from the operation.
        gm.loading = 3;
        gm.ForPause = true;
        GameObject& mover = w.world.engine->CreateObject("Mover");
        // A running tween has to exist first, or the count of 0 after the action would hold
        // without anything being stopped.
        tween::MoveX(mover.transform(), 10, 30);
        ASSERT_EQ(tween::ActiveCount(), 1);

        row.action(*w.panel);
        // Checked before another frame runs: the panel's clean-up must happen inside the call,
        // even where the load itself is delayed.
        EXPECT_FALSE(ads.MrecStatus);
        EXPECT_FALSE(gm.ForPause);
        EXPECT_EQ(tween::ActiveCount(), 0);
        EXPECT_EQ(gm.loading, row.loading);
        if (row.delay > 0) {
            // Brackets the delay from both sides. For 0.25 the world runs 0.20 seconds with no
            // load allowed, then 0.10 more, and by 0.30 the load must have happened.
            w.world.Seconds(row.delay - 0.05f);
            EXPECT_EQ(w.world.TotalLoads(), 0) << "loaded before its delay";
            w.world.Seconds(0.1f);
        } else {
            w.world.Frames(1);
        }
        EXPECT_EQ(w.world.LoadsOf(row.loads), 1);
        // Together with the line above this rules out a second load, whether of the same scene or
        // of another.
        EXPECT_EQ(w.world.TotalLoads(), 1);
    }
    Log::SetEnabled(true);  // a release-build ads manager turns the debug lines off
}

TEST(SettingPopup, BackHidesTheSettingsButtonAndTheLoadingSceneTargetIsKept) {
    PanelWorld w("LevelSelection", kOn);
    w.world.Frames(1);
    GameObject* button = w.panel->set_btn_main.Get();
    ASSERT_NE(button, nullptr);
    w.panel->back(1);
    // Looked at before the frame that performs the load, while the scene holding the button is
    // still the current one.
    EXPECT_FALSE(button->activeSelf());
    w.world.Frames(1);
    EXPECT_EQ(w.world.LoadsOf("Loading"), 1);
    EXPECT_EQ(GameManager::Instance().loading, 1);
}

}  // namespace
}  // namespace lh::test

namespace lh::test {
namespace {

// The real menu and level scenes, each with sound stored off: VolumeBtn brings the sound back at
// once in the menu, and only when the panel closes in the level.
TEST(SettingPopup, VolumeBtnInTheMenuAgainstTheGameplayScene) {
    struct Case {
        const char* scene;
        float afterToggle;  // effectSource right after VolumeBtn
    };
    for (const Case& c : {Case{"0.Main Menu", 0.5f}, Case{"GamePlay", 0.0f}}) {
        SCOPED_TRACE(c.scene);
        // The first character of the scene name picks the label, giving "volume-menu" and
        // "volume-level", so the two games run under different names.
        MenuGame game(std::string("volume-") + (c.scene[0] == '0' ? "menu" : "level"));
        game.prefs().SetInt("IsFirstTime", 1);
        game.prefs().SetInt("Volume", 0);
        game.prefs().SetInt("Music", 1);
        game.Start(c.scene);
        auto* panel = game.OnCamera<SettingPopup>();
        ASSERT_NE(panel, nullptr);
        SoundManager* sound = SoundManager::instance();
        ASSERT_NE(sound, nullptr);
        // Guards the premise: unless the stored 0 reached the source at the start, the volumes
        // after the toggle would say nothing.
        ASSERT_FLOAT_EQ(sound->effectSource->volume, 0);

        panel->settingPanelOpen();
        EXPECT_TRUE(GameManager::Instance().ForPause);
        panel->VolumeBtn();
        EXPECT_EQ(game.prefs().GetInt("Volume"), 1);
        // The menu's 0.5 is only an interim value: closing the panel sets the effect to 1 in both
        // scenes, just as it lifts the level's 0.
        EXPECT_FLOAT_EQ(sound->effectSource->volume, c.afterToggle);
        EXPECT_FLOAT_EQ(sound->loopSource1->volume, c.afterToggle);
        panel->settingPanelClose();
        EXPECT_FLOAT_EQ(sound->effectSource->volume, 1);
        EXPECT_FLOAT_EQ(sound->effectSource2->volume, 1);
        EXPECT_FLOAT_EQ(sound->loopSource->volume, 0.5f);
        EXPECT_FLOAT_EQ(panel->BGSound->GetComponent<AudioSource>()->volume, 1);
        EXPECT_FALSE(GameManager::Instance().ForPause);
    }
}

}  // namespace
}  // namespace lh::test
