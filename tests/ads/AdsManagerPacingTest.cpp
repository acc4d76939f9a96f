// App-open pacing: the quiet time after every full-screen ad and after the privacy policy, the
// family flag, and what removed ads leave out.

#include <gtest/gtest.h>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ThreadDispatcher.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::KitWorld;
using test::WorldOptions;

int AppOpenImpressions(const KitWorld& world) {
    int n = 0;
    for (const auto& e : world.Impressions())
        if (e.Text("ad_format") == "Admob_AppOpen") ++n;
    return n;
}

// The app comes back to the foreground: the SDK says so on a thread of its own.
void ComeToForeground(KitWorld& world) {
    KitWorld::OnSdkThread(
        [&] { world.sims->AdMob().NotifyAppState(sdk::admob::AppState::Foreground); });
    world.Run(1);
}

WorldOptions ShortInterstitials() {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {
        s.max.interstitial.showDuration = 1;
        s.admob.interstitial.showDuration = 1;
    };
    return options;
}

TEST(AdsManagerPacing, AppOpenWaitsOutTheQuietTimeAfterAnInterstitial) {
    struct Case {
        float secondsAfter;
        int appOpens;
    };
    // The quiet time runs from the show and again from the close (the app "returns" from the
    // ad's screen): the one-second interstitial closes after a second, so seven seconds after
    // the show it is over, not yet six.
    for (const Case& c : {Case{3, 0}, Case{5.5f, 0}, Case{7, 1}}) {
        SCOPED_TRACE(c.secondsAfter);
        KitWorld world(ShortInterstitials());
        world.StartKit();
        world.Manager().ShowInterstitial("Level_End");
        world.Run(c.secondsAfter);
        ComeToForeground(world);
        EXPECT_EQ(AppOpenImpressions(world), c.appOpens);
    }
}

TEST(AdsManagerPacing, TheFamilyFlagNeverShowsOrLoadsAppOpenAds) {
    WorldOptions options;
    options.managerFields = {{"IsForFamily", true}};
    KitWorld world(std::move(options));
    world.StartKit();
    world.Run(10);
    ComeToForeground(world);
    world.Manager().ShowAppOpen();
    world.Run(1);
    EXPECT_EQ(AppOpenImpressions(world), 0);
    EXPECT_EQ(world.AdmobRequests(SimFormat::AppOpen), 0);
}

TEST(AdsManagerPacing, RemovedAdsLeaveOutBannersInterstitialsAndAppOpenAds) {
    KitWorld world;
    world.prefs.SetInt("RemoveAds", 1);
    world.StartKit();
    AdsManager& ads = world.Manager();
    ads.ShowMREC();
    ads.ShowInterstitial("Level_End");
    ads.ShowInterstitial_Static("Level_End");
    world.Run(10);
    ComeToForeground(world);
    EXPECT_FALSE(ads.BannerStatus);
    EXPECT_FALSE(ads.MrecStatus);
    EXPECT_TRUE(world.banners.VisibleViews().empty());
    EXPECT_TRUE(world.Impressions().empty());
}

TEST(AdsManagerPacing, ThePrivacyPolicyExtendsTheQuietTimeWithOrWithoutAnAddress) {
    struct Case {
        const char* address;
        const char* toast;
    };
    for (const Case& c :
         {Case{"", "PrivacyPolicy is missing!"}, Case{"https://example.org/privacy", nullptr}}) {
        SCOPED_TRACE(c.address);
        WorldOptions options;
        options.managerFields = {{"PrivacyPolicy", c.address}};
        KitWorld world(std::move(options));
        std::vector<std::string> opened;
        world.engine->device().SetUrlOpener([&](std::string_view url) {
            opened.emplace_back(url);
            return true;
        });
        world.StartKit();
        world.Run(5);
        world.Manager().VisitPrivacyPolicy();
        ComeToForeground(world);
        EXPECT_EQ(AppOpenImpressions(world), 0);
        const auto toasts = world.toasts.ShownToasts();
        if (c.toast) {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_EQ(toasts[0].text, c.toast);
            EXPECT_FALSE(toasts[0].isLong);
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_TRUE(toasts.empty());
            EXPECT_EQ(opened, std::vector<std::string>{c.address});
        }
        world.Run(5);
        ComeToForeground(world);  // the quiet time is over
        EXPECT_EQ(AppOpenImpressions(world), 1);
    }
}

TEST(AdsManagerPacing, RateUsLinkNamesThisAppOnTheStore) {
    KitWorld world;
    ASSERT_EQ(world.AddKit(), "");
    EXPECT_EQ(world.Manager().RateUsLink(),
              "https://play.google.com/store/apps/details?id=com.ledgehop.game");
}

// The app-state notification crosses to the main thread once: what an SDK queues after it
// finds the app-open ad already on its way (the banners stepped aside for it).
TEST(AdsManagerPacing, AForegroundNotificationShowsTheAppOpenAdInTheSameQueueTurn) {
    KitWorld world;
    world.StartKit();
    ASSERT_TRUE(world.Manager().BannerStatus);
    bool bannerWantedAfter = true;
    KitWorld::OnSdkThread([&] {
        world.sims->AdMob().AppStateChanged.Raise(sdk::admob::AppState::Foreground);
        ThreadDispatcher::Enqueue([&] { bannerWantedAfter = world.Manager().BannerStatus; });
    });
    world.engine->Tick(KitWorld::kFrame);
    EXPECT_FALSE(bannerWantedAfter);
    world.Run(1);
    EXPECT_EQ(AppOpenImpressions(world), 1);
}

}  // namespace
}  // namespace lh
