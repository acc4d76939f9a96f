// Rewards end to end: paid on the main thread once per earned reward, never for an ad closed
// early, kept when there is no internet, and paid by a stand-in interstitial when no rewarded ad
// is ready anywhere.

#include <gtest/gtest.h>

#include <thread>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/networks/AnalyticsManager.hpp"

namespace lh {
namespace {

using test::KitWorld;
using test::WorldOptions;

// Counts the reward's runs and where they ran.
struct RewardProbe {
    int runs = 0;
    bool offMainThread = false;
    // Taken where the probe is built, which is the test's own thread, so build it there and not
    // inside a callback.
    std::thread::id mainThread = std::this_thread::get_id();
    std::function<void()> Action() {
        return [this] {
            ++runs;
            if (std::this_thread::get_id() != mainThread) offMainThread = true;
        };
    }
};

struct RewardedCase {
    const char* name;
    bool maxFills;
};

TEST(AdsManagerRewarded, TheRewardRunsOnTheMainThreadOncePerEarnedReward) {
    for (const RewardedCase& c : {RewardedCase{"MAX", true}, RewardedCase{"AdMob", false}}) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        // The flag turns into a fill rate of 1 or 0. At 0 MAX never has a rewarded ad, and AdMob
        // has to serve the request.
        options.tune = [&c](sdk::sim::SimSettings& s) { s.max.rewarded.fillRate = c.maxFills; };
        KitWorld world(std::move(options));
        world.StartKit();
        RewardProbe probe;
        world.Manager().ShowRewarded(probe.Action(), "Rewarded_Ad");
        EXPECT_EQ(world.Manager().InterstitialType(), AdFormat::RewardedInt);  // pending
        world.Run(9);
        EXPECT_EQ(probe.runs, 0);  // still watching (ten seconds)
        // Eleven seconds in all, one past the end of the ad.
        world.Run(2);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_FALSE(probe.offMainThread);
        EXPECT_EQ(world.Manager().InterstitialType(), AdFormat::Interstitial);  // cleared

        // A later interstitial close finds nothing pending.
        world.Manager().ShowInterstitial("Level_End");
        // Long enough for the interstitial to close. Had the pending mark survived the first
        // payment, this close would pay again and the count would be two.
        world.Run(7);
        EXPECT_EQ(probe.runs, 1);
    }
}

TEST(AdsManagerRewarded, AnAdClosedBeforeItsEndPaysNothing) {
    WorldOptions options;
    options.watchToEnd = false;
    KitWorld world(std::move(options));
    world.StartKit();
    RewardProbe probe;
    world.Manager().ShowRewarded(probe.Action(), "Rewarded_Ad");
    // Longer than the full ten-second ad, so a reward paid at the normal end would have shown up
    // too.
    world.Run(12);
    EXPECT_EQ(probe.runs, 0);
}

TEST(AdsManagerRewarded, WithoutInternetTheLongToastShowsAndTheEarlierRewardStays) {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {  // nothing ever fills: requests stay pending
        for (auto* f :
             {&s.max.rewarded, &s.max.interstitial, &s.admob.rewarded, &s.admob.interstitial})
            f->fillRate = 0;
    };
    KitWorld world(std::move(options));
    world.StartKit();
    AdsManager& ads = world.Manager();
    RewardProbe earlier, later;
    // No network can fill this, so its reward stays pending and there is something for the next
    // request to overwrite.
    ads.ShowRewarded(earlier.Action(), "Hand_Unlock");
    world.engine->device().SetInternetOverride(false);
    // The connection must be checked before the new reward and placement are stored. Otherwise the
    // refused request would replace the earlier one, and the checks below would find "Rewarded_Ad"
    // and the wrong probe.
    ads.ShowRewarded(later.Action(), "Rewarded_Ad");
    const auto toasts = world.toasts.ShownToasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Sorry, No Internet Connection!");
    EXPECT_TRUE(toasts[0].isLong);
    EXPECT_EQ(AnalyticsManager::PlacementName(), "Hand_Unlock");
    // Pays whatever is pending without an ad, which reveals whose callback was kept.
    ads.InvokeReward();
    EXPECT_EQ(earlier.runs, 1);
    EXPECT_EQ(later.runs, 0);
}

TEST(AdsManagerRewarded, NoRewardedAdAnywhereFallsBackToAnInterstitialThatPaysOnClose) {
    for (const RewardedCase& c :
         {RewardedCase{"MAX interstitial", true}, RewardedCase{"AdMob interstitial", false}}) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.tune = [&c](sdk::sim::SimSettings& s) {
            s.max.rewarded.fillRate = 0;
            s.admob.rewarded.fillRate = 0;
            s.max.interstitial.fillRate = c.maxFills;
        };
        KitWorld world(std::move(options));
        world.StartKit();
        // Starts after the kit's start-up, so only what this request logs is searched.
        LogCapture log;
        RewardProbe probe;
        world.Manager().ShowRewarded(probe.Action(), "Rewarded_Ad");
        // At four seconds the interstitial is still open and at seven it has closed. The two
        // counts around that show that the close pays, not the show.
        world.Run(4);
        EXPECT_EQ(probe.runs, 0);
        world.Run(3);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_TRUE(log.Contains("placement event {\"RewardedInt\":\"Rewarded_Ad\"}"));
        const auto impressions = world.Impressions();
        // The loop skips other formats, so without this flag a missing interstitial report would
        // go unnoticed.
        bool interstitialPaid = false;
        for (const auto& e : impressions)
            if (e.Text("ad_format").ends_with("_Interstitial")) {
                interstitialPaid = true;
                EXPECT_EQ(e.Text("ad_platform"), c.maxFills ? "AppLovin" : "Admob");
                EXPECT_EQ(e.Text("ad_placement"), "rewarded_ad");
            }
        EXPECT_TRUE(interstitialPaid);
    }
}

TEST(AdsManagerRewarded, ARewardThatAsksForANewRewardedAdKeepsTheNewOne) {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {
        for (auto* f :
             {&s.max.rewarded, &s.max.interstitial, &s.admob.rewarded, &s.admob.interstitial})
            f->fillRate = 0;
    };
    KitWorld world(std::move(options));
    world.StartKit();
    AdsManager& ads = world.Manager();
    RewardProbe second;
    int firstRuns = 0;
    // The inner request is made while InvokeReward is still running the first callback. The
    // pending reward must therefore be cleared before its callback runs, since clearing it
    // afterwards would wipe out the new one.
    ads.ShowRewarded(
        [&] {
            ++firstRuns;
            ads.ShowRewarded(second.Action(), "Double_Coins");
        },
        "Rewarded_Ad");
    ads.InvokeReward();
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(ads.InterstitialType(), AdFormat::RewardedInt);  // the new one is pending
    // The second call runs only the new callback: second.runs goes to 1 and firstRuns stays at 1.
    ads.InvokeReward();
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(firstRuns, 1);
    ads.InvokeReward();  // nothing pending: nothing runs
    EXPECT_EQ(second.runs, 1);
}

TEST(AdsManagerRewarded, RewardedRequestsStillWorkWithAdsRemoved) {
    KitWorld world;
    // Stored before the kit starts, so the whole run, start-up included, sees the ads as removed.
    world.prefs.SetInt("RemoveAds", 1);
    world.StartKit();
    RewardProbe probe;
    world.Manager().ShowRewarded(probe.Action(), "Rewarded_Ad");
    world.Run(12);
    // Removed ads stop the ads that are forced on the player, while a rewarded ad is asked for and
    // must still pay.
    EXPECT_EQ(probe.runs, 1);
}

}  // namespace
}  // namespace lh
