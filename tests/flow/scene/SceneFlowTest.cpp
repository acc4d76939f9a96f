/*
 * Drives the scene-flow components through scene loads in FlowWorld and checks the active scene,
 * the objects, the preferences and the log lines they leave behind. A test stores a builder under
 * a scene name, sets the state the component reads and then loads that scene, because the builder
 * runs as part of the load. Tick and Run move game time on, so a delay is checked by stopping
 * shortly before and shortly after its moment. Find sees active objects while
 * FindIncludingInactive also sees hidden ones, and the tests use the pair to tell hiding from
 * destroying.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/BgSoundController.hpp"
#include "flow/LevelSelect.hpp"
#include "flow/Loading.hpp"
#include "flow/LoadingBar.hpp"
#include "flow/SettingPopup.hpp"
#include "flow/chkram.hpp"
#include "flow/dontDestroyLoad.hpp"
#include "flow/rateus.hpp"
#include "flow/scene/FlowTestWorld.hpp"
#include "flow/smalldevice.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace lh::test {
namespace {

// --- Loading ----------------------------------------------------------------------------------

struct ForwardCase {
    // Written to GameManager.loading in one suite and passed to back() in the other. The number
    // matches the position in kSceneNames, so 2 goes with GamePlay.
    int loading;
    const char* expected;
};

class LoadingForward : public ::testing::TestWithParam<ForwardCase> {};

// Run turns seconds into whole frames: 1.9 s is 114 frames and 0.15 s another 9, so the two scene
// checks stand at 1.90 s and 2.05 s, either side of the two-second wait.
TEST_P(LoadingForward, OpensTheSceneGameManagerNamesTwoSecondsAfterEnabling) {
    FlowWorld world;
    world.builders["Loading"] = [](Engine& e) { e.CreateObject("Loader").AddComponent<Loading>(); };
    GameManager::Instance().loading = GetParam().loading;
    Time::SetTimeScale(0);  // a paused panel led here: the screen must run time again
    ASSERT_TRUE(world.engine->LoadSceneNow("Loading"));
    // Checked before the first Run, which shows that the time scale is reset during the load
    // itself and not on a later frame.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    world.Run(1.9f);
    EXPECT_EQ(world.Scene(), "Loading");
    world.Run(0.15f);
    EXPECT_EQ(world.Scene(), GetParam().expected);
}

// The loading scene's own number, 4, is not among the targets.
INSTANTIATE_TEST_SUITE_P(Targets, LoadingForward,
                         ::testing::Values(ForwardCase{1, "0.Main Menu"},
                                           ForwardCase{0, "Startup"},  // back(0)
                                           ForwardCase{2, "GamePlay"},
                                           ForwardCase{3, "LevelSelection"}));

class BackThroughLoading : public ::testing::TestWithParam<ForwardCase> {};

// back(n) leads to its target in two steps: the next frame brings the Loading scene, whose
// component waits two seconds and then opens scene n. With back(3) the scene is Loading after one
// frame and still after 1.9 s more, then LevelSelection.
TEST_P(BackThroughLoading, SettingsBackGoesThroughTheLoadingSceneToItsArgument) {
    FlowWorld world;
    world.builders["GamePlay"] = [](Engine& e) {
        e.CreateObject("Settings").AddComponent<SettingPopup>();
    };
    // Without this builder the Loading scene would come up empty, with nothing in it to forward to
    // the target.
    world.builders["Loading"] = [](Engine& e) { e.CreateObject("Loader").AddComponent<Loading>(); };
    ASSERT_TRUE(world.engine->LoadSceneNow("GamePlay"));
    // Set to true first, so that reading false after the frame proves the flag was cleared on the
    // way out of the panel.
    GameManager::Instance().ForPause = true;
    world.engine->Find("Settings")->GetComponent<SettingPopup>()->back(GetParam().loading);
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_EQ(world.Scene(), "Loading");
    EXPECT_FALSE(GameManager::Instance().ForPause);
    world.Run(1.9f);
    EXPECT_EQ(world.Scene(), "Loading");
    world.Run(0.15f);
    EXPECT_EQ(world.Scene(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, BackThroughLoading,
                         ::testing::Values(ForwardCase{0, "Startup"},
                                           ForwardCase{3, "LevelSelection"}));

// The same component that changes scenes in Loading acts as an overlay in GamePlay: after two
// seconds it deactivates its object and stays in the scene.
TEST(Loading, HidesItsOverlayInGamePlayAndDoesNothingElsewhere) {
    FlowWorld world;
    world.builders["GamePlay"] = [](Engine& e) {
        e.CreateObject("Overlay").AddComponent<Loading>();
    };
    // Sharing the builder leaves the scene as the one difference between the two cases.
    world.builders["LevelSelection"] = world.builders["GamePlay"];
    ASSERT_TRUE(world.engine->LoadSceneNow("GamePlay"));
    world.Run(1.9f);
    EXPECT_NE(world.engine->Find("Overlay"), nullptr);
    world.Run(0.15f);
    EXPECT_EQ(world.engine->Find("Overlay"), nullptr);
    // Hidden rather than destroyed, because a retry has to be able to show the same object again.
    EXPECT_NE(world.engine->FindIncludingInactive("Overlay"), nullptr);
    EXPECT_EQ(world.Scene(), "GamePlay");

    // Shown again (a later retry), it goes again two seconds later.
    world.engine->FindIncludingInactive("Overlay")->SetActive(true);
    // The wait belongs to enabling, not to creation: activating the object starts a new two
    // seconds, which 123 frames (2.05 s) cover.
    world.Run(2.05f);
    EXPECT_EQ(world.engine->Find("Overlay"), nullptr);

    ASSERT_TRUE(world.engine->LoadSceneNow("LevelSelection"));
    // Three seconds is well past the wait, so an overlay that acted here would already have been
    // hidden or have changed the scene.
    world.Run(3);
    EXPECT_EQ(world.Scene(), "LevelSelection");
    EXPECT_NE(world.engine->Find("Overlay"), nullptr);
}

// The fill is elapsed time over the two-second wait: 1.0 / 2 = 0.5, then 1.95 / 2 = 0.975.
TEST(Loading, BarFillsOverTheWait) {
    FlowWorld world;
    world.builders["Loading"] = [](Engine& e) {
        GameObject& bar = e.CreateObject("Bar");
        auto& image = bar.AddComponent<Image>();
        image.type = Image::Type::Filled;
        bar.AddComponent<LoadingBar>().bar = &image;
        e.CreateObject("Loader").AddComponent<Loading>();
    };
    GameManager::Instance().loading = 1;
    ASSERT_TRUE(world.engine->LoadSceneNow("Loading"));
    // This image belongs to the Loading scene, so the test stops at 1.95 s, before the change of
    // scene takes the bar away and leaves the pointer dangling.
    auto* image = world.engine->Find("Bar")->GetComponent<Image>();
    EXPECT_EQ(image->fillAmount, 0.0f);
    world.Run(1.0f);
    // One frame adds (1/60) / 2 = 0.0083 to the fill, so the tolerance of 0.01 allows a shift of
    // one frame but not of two.
    EXPECT_NEAR(image->fillAmount, 0.5f, 0.01f);
    world.Run(0.95f);
    EXPECT_NEAR(image->fillAmount, 0.975f, 0.01f);
}

// --- LevelSelect ------------------------------------------------------------------------------

struct ButtonCase {
    // Both the name of the button object and the end of its preference key: "12" goes with
    // "Level12".
    const char* name;
    int stored;         // value of "Level"+name, -1 for absent
    const char* label;  // expected label; "?" when the name is refused
    bool unlockedShown;
};

class LevelButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(LevelButton, LabelIsNamePlusOneAndUnlockedLookNeedsExactlyOne) {
    const ButtonCase& c = GetParam();
    FlowWorld world;
    // Stored before the scene loads, so the button finds it whenever it reads its key. A negative
    // value writes nothing, which tests the missing key.
    if (c.stored >= 0) world.engine->prefs().SetInt(std::string("Level") + c.name, c.stored);
    LogCapture log;
    world.builders["0.Main Menu"] = [&](Engine& e) {
        GameObject& button = e.CreateObject(c.name);
        // Starts hidden, so finding it active later proves that LevelSelect turned it on.
        e.CreateObject("Unlocked", &button).SetActive(false);
        GameObject& label = e.CreateObject("Label", &button);
        auto& text = label.AddComponent<Text>();
        // The placeholder doubles as the expected label of a refused name: a refusal must leave
        // the text as it was.
        text.text = "?";
        button.AddComponent<LevelSelect>().lvlname = &text;
    };
    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));
    world.engine->Tick(FlowWorld::kFrame);
    GameObject* button = world.engine->Find(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->FindChild("Label")->GetComponent<Text>()->text, c.label);
    EXPECT_EQ(button->FindChild("Unlocked")->activeSelf(), c.unlockedShown);
    // Ties the two signs of a refusal together: an error is logged exactly when the label stays at
    // its placeholder, so an accepted name must log none.
    EXPECT_EQ(log.Count(LogLevel::Error) > 0, std::string(c.label) == "?");
}

// Name "3" with 2 stored stays locked because the look asks for exactly 1, not for any non-zero
// value. The refused names have 1 stored under their keys, so they show that a refusal also leaves
// the unlocked look off.
INSTANTIATE_TEST_SUITE_P(
    Names, LevelButton,
    ::testing::Values(ButtonCase{"0", 1, "1", true}, ButtonCase{"4", -1, "5", false},
                      ButtonCase{"12", 1, "13", true}, ButtonCase{"3", 2, "4", false},
                      // Names the "Level" key cannot be built from are refused, loudly.
                      ButtonCase{"01", 1, "?", false}, ButtonCase{"Level2", 1, "?", false},
                      ButtonCase{"-1", 1, "?", false}));

// --- chkram -----------------------------------------------------------------------------------

TEST(Chkram, LogsMemoryThenPopsInAndOpensTheMenuAfterPointNineSeconds) {
    // 6 * 1024 + 500 = 6644 MB, about 6.49 GB, which must be logged as 6.
    FlowWorld world(6 * 1024 + 500);
    world.builders["Startup"] = [](Engine& e) {
        GameObject& obj = e.CreateObject("Logo");
        obj.SetActive(false);
        GameObject& obj2 = e.CreateObject("Title");
        obj2.SetActive(false);
        // Starting below full size makes the growth visible: the scale must still be under 1 early
        // on and end at exactly 1.
        obj2.transform().SetLocalScale({0.2f, 0.2f, 1});
        auto& intro = e.CreateObject("Intro").AddComponent<chkram>();
        intro.obj = &obj;
        intro.obj2 = &obj2;
    };
    LogCapture log;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    auto* logo = world.engine->FindIncludingInactive("Logo");
    auto* title = world.engine->FindIncludingInactive("Title");
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_TRUE(log.Contains("6")) << "memory in whole gigabytes";

    // Frame by frame, each step lands within two frames of its time: a tween started in a
    // completion begins with the next frame.
    auto until = [&](double t) {
        while (world.engine->time().time < t - 1e-6) world.engine->Tick(FlowWorld::kFrame);
    };
    // The stops bracket each step: the logo appears between 0.13 and 0.19 s, the title between
    // 0.62 and 0.72 s, and the menu opens between 0.87 and 0.97 s.
    until(0.13);
    EXPECT_FALSE(logo->activeSelf());
    until(0.19);
    EXPECT_TRUE(logo->activeSelf());
    EXPECT_FALSE(title->activeSelf());
    EXPECT_LT(title->transform().LocalScale().x, 1.0f);

    // The title is scaled while its object is still inactive, so the size is nearly full here
    // although nothing is shown yet.
    until(0.62);  // the 0.5 s pop-in is not over
    EXPECT_FALSE(title->activeSelf());
    EXPECT_GT(title->transform().LocalScale().x, 0.9f);
    until(0.72);  // shown at full size, then held
    EXPECT_TRUE(title->activeSelf());
    EXPECT_FLOAT_EQ(title->transform().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(title->transform().LocalScale().z, 1.0f);
    until(0.87);
    EXPECT_EQ(world.Scene(), "Startup");
    until(0.97);
    EXPECT_EQ(world.Scene(), "0.Main Menu");
}

// With obj2 unset there is nothing to pop in, so the menu opens within 0.3 s (18 frames) instead
// of after 0.9 s, and the log says why.
TEST(Chkram, WithoutItsPopInObjectItStillReachesTheMenu) {
    FlowWorld world;
    world.builders["Startup"] = [](Engine& e) { e.CreateObject("Intro").AddComponent<chkram>(); };
    LogCapture log;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    world.Run(0.3f);
    EXPECT_EQ(world.Scene(), "0.Main Menu");
    EXPECT_TRUE(log.Contains("obj2 is not set"));
}

// --- smalldevice and dontDestroyLoad --------------------------------------------------------

void BuildSwitch(Engine& e) {
    GameObject& root = e.CreateObject("LowMemory");
    GameObject& ads = e.CreateObject("Ads", &root);
    // The component sits on the parent and switches the child, so hiding obj leaves the
    // component's own object active.
    root.AddComponent<smalldevice>().obj = &ads;
}

struct MemoryCase {
    int megabytes;
    bool shown;
};

class LowMemory : public ::testing::TestWithParam<MemoryCase> {};

// The limit itself counts as low memory: 2048 MB hides the object and 2049 MB shows it.
TEST_P(LowMemory, HidesObjAtOrBelowTwoGigabytes) {
    FlowWorld world(GetParam().megabytes);
    world.builders["Startup"] = BuildSwitch;
    LogCapture log;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_EQ(world.engine->FindIncludingInactive("LowMemory/Ads")->activeSelf(), GetParam().shown);
    // The log line must appear exactly when the object is hidden, so both outcomes are checked by
    // one comparison.
    EXPECT_EQ(log.Contains(smalldevice::kLowMemoryLine), !GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LowMemory,
                         ::testing::Values(MemoryCase{1500, false}, MemoryCase{2048, false},
                                           MemoryCase{2049, true}, MemoryCase{3800, true},
                                           MemoryCase{7 * 1024, true}));

// The second load of Startup builds a second copy of both objects. The copies have to go, leaving
// the first instances in place, or music and switches would pile up with each visit.
TEST(Survivors, ReopeningTheirSceneKeepsTheFirstSmallDeviceAndBgSoundController) {
    FlowWorld world;
    world.builders["Startup"] = [](Engine& e) {
        BuildSwitch(e);
        e.CreateObject("BgS").AddComponent<BgSoundController>();
    };
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    world.engine->Tick(FlowWorld::kFrame);
    smalldevice* first = smalldevice::Instance();
    BgSoundController* music = BgSoundController::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(music, nullptr);

    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));
    EXPECT_EQ(smalldevice::Instance(), first) << "survives a scene load";
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_EQ(smalldevice::Instance(), first);
    EXPECT_EQ(BgSoundController::Instance(), music);
    // Passing true counts inactive objects as well, so a copy that was merely switched off would
    // still be noticed.
    EXPECT_EQ(world.engine->FindObjectsOfType<smalldevice>(true).size(), 1u);
    EXPECT_EQ(world.engine->FindObjectsOfType<BgSoundController>(true).size(), 1u);
    EXPECT_EQ(&first->gameObject(), world.engine->Find("LowMemory"));
}

// Unlike the two components above, this marker makes no check for copies: two loads of Startup
// leave two Keepers, which is the expected result.
TEST(DontDestroyLoad, EveryLoadOfItsSceneAddsOneSurvivor) {
    FlowWorld world;
    world.builders["Startup"] = [](Engine& e) {
        e.CreateObject("Keeper").AddComponent<dontDestroyLoad>();
        e.CreateObject("Scenery");
    };
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    // The menu has no builder here and adds nothing of its own, so whatever is found after this
    // load has survived it.
    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));
    EXPECT_EQ(world.engine->FindObjectsOfType<dontDestroyLoad>().size(), 2u);
    EXPECT_EQ(world.engine->Find("Scenery"), nullptr);
}

// --- rateus -----------------------------------------------------------------------------------

TEST(Rateus, OpensTheStoreWebPageOfThisAppOnADesktopAndMarksRate) {
    FlowWorld world;
    std::vector<std::string> opened;
    // Records the address in place of opening a browser, and returns true to report that it was
    // opened.
    world.engine->device().SetUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    world.engine->NewScene("0.Main Menu");
    auto& rate = world.engine->CreateObject("Rate").AddComponent<rateus>();
    EXPECT_FALSE(world.engine->prefs().HasKey("Rate"));
    rate.Rateus();
    // Comparing the whole list also proves that a single call opens one page and not several.
    EXPECT_EQ(opened, std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.ledgehop.game"});
    EXPECT_EQ(world.engine->prefs().GetInt("Rate"), 1);
}

}  // namespace
}  // namespace lh::test
