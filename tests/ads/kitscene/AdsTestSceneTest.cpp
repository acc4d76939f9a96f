// The AdsTest scene from the build list, driven through its buttons: paid rewards counted on
// the panel (from the panel's own button and through the rewarded adapter's scene-wired event),
// the consent form's completion in the maker's log, the panel's banner buttons, and the
// no-internet popup the scene shows when it is entered offline.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ads/TestAds.hpp"
#include "ads/kitscene/KitSceneTestWorld.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Text.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::KitSceneWorld;

class AdsTestScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.engine->LoadSceneNow("AdsTest"));
        world.Run(6);  // the kit's start-up: both networks ready, ads loaded
        counter = world.engine->Find("Canvas/Panel/RewardCounter")->GetComponent<Text>();
        ASSERT_NE(counter, nullptr);
    }
    // Long enough for a rewarded ad to run to its end and pay.
    void WatchRewarded(const std::string& button) {
        world.Click(button);
        world.Run(12);
    }
    std::string KitLog() const {
        std::ifstream in(world.m_dir.Path() / "kit.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    KitSceneWorld world;
    Text* counter = nullptr;
};

TEST_F(AdsTestScene, ThreePaidRewardsShowRewardCountThree) {
    EXPECT_EQ(counter->text, "Reward Count : 0");
    for (int i = 0; i < 3; ++i) WatchRewarded("Canvas/Panel/Rewarded");
    EXPECT_EQ(counter->text, "Reward Count : 3");
    EXPECT_EQ(AnalyticsManager::PlacementName(), TestAds::kRewardedPlacement);
}

TEST_F(AdsTestScene, TheRewardedAdaptersEventIsWiredToTheCounter) {
    WatchRewarded("Canvas/Panel/RewardedAdapter");
    EXPECT_EQ(counter->text, "Reward Count : 1");
    EXPECT_EQ(AnalyticsManager::PlacementName(), "AdsTest_Adapter");
}

TEST_F(AdsTestScene, TheConsentFormsCompletionReachesTheMakersLog) {
    world.Click("Canvas/Panel/ConsentForm");
    world.Run(1);
    EXPECT_EQ(Time::timeScale(), 0);  // the form is up
    world.Run(3);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_NE(KitLog().find("Consent showed successfully"), std::string::npos) << KitLog();
}

TEST_F(AdsTestScene, TheBannerAndMrecButtonsFollowTheManager) {
    world.Click("Canvas/Panel/BannerHide");
    world.Click("Canvas/Panel/MrecShow");
    world.Run(2);
    EXPECT_FALSE(world.Manager().BannerStatus);
    EXPECT_EQ(world.VisibleViews(SimFormat::Banner), 0);
    EXPECT_TRUE(world.Manager().MrecStatus);
    EXPECT_EQ(world.VisibleViews(SimFormat::Mrec), 1);
    world.Click("Canvas/Panel/MrecDestroy");
    world.Click("Canvas/Panel/BannerShow");
    world.Run(2);
    EXPECT_FALSE(world.Manager().MrecStatus);
    EXPECT_EQ(world.VisibleViews(SimFormat::Mrec), 0);
    EXPECT_EQ(world.VisibleViews(SimFormat::Banner), 1);
}

TEST(AdsTestSceneOffline, ComingBackOfflineShowsThePopupWhoseRetryResumesTheBanner) {
    test::WorldOptions release;
    release.developmentBuild = false;  // the watch sleeps in debug mode
    KitSceneWorld world(std::move(release));
    ASSERT_TRUE(world.engine->LoadSceneNow("AdsTest"));
    world.Run(6);
    ASSERT_TRUE(world.Manager().BannerStatus);
    world.realNow = 30;
    world.engine->device().SetInternetOverride(false);
    world.Frame();
    ASSERT_TRUE(world.engine->LoadSceneNow("AdsTest"));
    GameObject* popup = world.engine->FindIncludingInactive("Canvas/NoInternetPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(world.Manager().BannerStatus);

    world.engine->device().SetInternetOverride(true);
    world.Click("Canvas/NoInternetPopup/Box/Retry");
    world.Run(1);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(world.Manager().BannerStatus);
    EXPECT_EQ(world.VisibleViews(SimFormat::Banner), 1);
}

// The popup paused the game's time and audio; leaving its scene by another way than Retry
// must not leave the rest of the run silent and frozen.
TEST(AdsTestSceneOffline, LeavingTheSceneWhileThePopupIsUpUndoesItsPause) {
    test::WorldOptions release;
    release.developmentBuild = false;
    KitSceneWorld world(std::move(release));
    ASSERT_TRUE(world.engine->LoadSceneNow("AdsTest"));
    world.Run(6);
    world.realNow = 30;
    world.engine->device().SetInternetOverride(false);
    world.Frame();
    ASSERT_TRUE(world.engine->LoadSceneNow("AdsTest"));
    ASSERT_TRUE(AudioListener::pause());
    ASSERT_EQ(Time::timeScale(), 0);

    world.engine->NewScene("Elsewhere");
    world.Frame();
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace lh
