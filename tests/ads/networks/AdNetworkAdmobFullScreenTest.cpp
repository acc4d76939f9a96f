// The AdMob adapter's interstitial, rewarded and app-open ads: readiness and loads, the reward
// hand-off, what each close brings back, and the app-open states.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/networks/AdNetworkAdmobHarness.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::AdmobHarness;

// Opened, impression and paid follow a show after the event latency.
constexpr double kEventsArrive = 0.2;

// The harness adds the adapter and runs a frame but does not call Initialize. Even asking with
// `true`, which loads once the adapter has started, must leave the request list empty.
TEST(AdmobReadiness, BeforeStartUpNothingIsReadyAndNothingLoads) {
    AdmobHarness h;
    EXPECT_FALSE(h.admob->HasInterstitial(true));
    EXPECT_FALSE(h.admob->HasRewarded(true));
    EXPECT_TRUE(h.sims.AdMob().Requests().empty());
}

TEST(AdmobReadiness, AskingWithoutRequestNeverLoadsAndWithRequestEachCallLoads) {
    AdmobHarness h;
    h.sims.SetOffline(true);  // the start-up loads fail
    // Start-up asks for one ad of each format and gets none, so the test begins with a count of 1
    // and nothing held.
    h.StartUp();
    h.sims.SetOffline(false);
    ASSERT_EQ(h.RequestCount(SimFormat::Interstitial), 1);

    EXPECT_FALSE(h.admob->HasInterstitial(false));
    EXPECT_FALSE(h.admob->HasRewarded(false));
    EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 1);
    EXPECT_EQ(h.RequestCount(SimFormat::Rewarded), 1);

    // No guard against a load in flight: two asks, two loads.
    EXPECT_FALSE(h.admob->HasInterstitial(true));
    // The interstitial count goes from 1 to 3 with these two asks, while the single rewarded ask
    // below takes its count from 1 to 2.
    EXPECT_FALSE(h.admob->HasInterstitial(true));
    EXPECT_FALSE(h.admob->HasRewarded(true));
    EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 3);
    EXPECT_EQ(h.RequestCount(SimFormat::Rewarded), 2);
    // Long enough for the loads to arrive; until then the answer stays false however often it is
    // asked.
    h.Pass(1.0);
    EXPECT_TRUE(h.admob->HasInterstitial(false));
    EXPECT_TRUE(h.admob->HasRewarded(false));
    EXPECT_TRUE(h.admob->HasInterstitial(true));
    EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 3) << "a ready ad starts no load";
}

// Each of the two calls logs one error, and nothing reaches the presenter.
TEST(AdmobReadiness, ShowingWithNothingHeldIsALoggedNoOp) {
    AdmobHarness h;
    LogCapture log;
    h.admob->ShowInterstitial();
    h.admob->ShowRewardedAd();
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(h.fullScreen.Presented().empty());
}

// --- rewarded -------------------------------------------------------------------------------

TEST(AdmobRewarded, AWatchedAdPaysOnceOnTheMainThreadThenLoadsTheNextAndShowsTheBanner) {
    // The path under test: the ad is shown, the test closes it on a worker thread, the adapter's
    // work moves to the main thread, and there the manager's InvokeReward runs `pendingReward`.
    AdmobHarness h;
    h.StartUp();
    ASSERT_TRUE(h.admob->HasRewarded(true));
    int paid = 0;
    bool paidOnMainThread = false;
    const auto mainThread = std::this_thread::get_id();
    h.manager->pendingReward = [&] {
        ++paid;
        paidOnMainThread = std::this_thread::get_id() == mainThread;
    };
    // The placement is set in mixed case and expected in lower case in the event, "rewarded_ad".
    AnalyticsManager::PlacementName() = "Rewarded_Ad";
    // Drops whatever start-up reported, so that events[0] is the impression of this show.
    h.firebase.events.clear();

    h.admob->ShowRewardedAd();
    // Lets the opened and paid events arrive. The presenter keeps the ad up until CloseOldest, so
    // time alone never ends it.
    h.Pass(kEventsArrive);
    ASSERT_EQ(h.fullScreen.Presented().size(), 1u);
    EXPECT_EQ(paid, 0) << "nothing is paid before the ad is over";
    h.fullScreen.CloseOldest(/*watchedToEnd=*/true);
    h.Pass(kEventsArrive);

    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(paidOnMainThread);
    // One load from start-up and one after the close.
    EXPECT_EQ(h.RequestCount(SimFormat::Rewarded), 2);
    EXPECT_EQ(h.manager->showBannerCalls, 1);
    ASSERT_EQ(h.firebase.ImpressionFormats(), (std::vector<std::string>{"Admob_Rewarded"}));
    EXPECT_EQ(h.firebase.events[0].Text("ad_placement"), "rewarded_ad");
    EXPECT_EQ(h.firebase.events[0].Text("ad_unit_name"), "Rewarded_rewarded-unit");
    // Covers every hand-off the fake manager notes, such as the reward and the banner call, not
    // just the reward checked above.
    EXPECT_EQ(h.manager->callsOffMainThread, 0);
}

// The adapter must not call InvokeReward here: the fake empties `pendingReward` when it pays, so a
// reward that is still set proves it was left alone.
TEST(AdmobRewarded, ClosedBeforeTheEndPaysNothingButStillLoadsTheNext) {
    AdmobHarness h;
    h.StartUp();
    ASSERT_TRUE(h.admob->HasRewarded(true));
    int paid = 0;
    h.manager->pendingReward = [&] { ++paid; };
    h.admob->ShowRewardedAd();
    h.Pass(kEventsArrive);
    h.fullScreen.CloseOldest(/*watchedToEnd=*/false);
    h.Pass(kEventsArrive);

    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(h.manager->pendingReward) << "the reward stays pending";
    EXPECT_EQ(h.RequestCount(SimFormat::Rewarded), 2);
    EXPECT_EQ(h.manager->showBannerCalls, 1);
}

// --- interstitial ---------------------------------------------------------------------------

TEST(AdmobInterstitial, OnCloseAPendingRewardIsPaidTheNextLoadsAndTheBannerReturns) {
    for (bool rewardPending : {false, true}) {
        SCOPED_TRACE(rewardPending ? "standing in for a rewarded ad" : "plain interstitial");
        AdmobHarness h;
        h.StartUp();
        ASSERT_TRUE(h.admob->HasInterstitial(true));
        int paid = 0;
        if (rewardPending) h.manager->pendingReward = [&] { ++paid; };
        AnalyticsManager::PlacementName() = "Level_Win";
        h.firebase.events.clear();
        LogCapture log;

        h.admob->ShowInterstitial();
        h.Pass(kEventsArrive);
        h.fullScreen.CloseOldest(/*watchedToEnd=*/true);
        h.Pass(kEventsArrive);

        // Unlike a rewarded ad, an interstitial pays on any close if a reward waits; with none
        // waiting there is nothing to pay.
        EXPECT_EQ(paid, rewardPending ? 1 : 0);
        EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 2);
        EXPECT_EQ(h.manager->showBannerCalls, 1);
        // The impression names the stand-in; the revenue report stays an interstitial one.
        EXPECT_TRUE(log.Contains(rewardPending ? "{\"RewardedInt\":\"Level_Win\"}"
                                               : "{\"Interstitial\":\"Level_Win\"}"));
        ASSERT_EQ(h.firebase.ImpressionFormats(), (std::vector<std::string>{"Admob_Interstitial"}));
        EXPECT_EQ(h.firebase.events[0].Text("ad_placement"), "level_win");
    }
}

// --- app-open -------------------------------------------------------------------------------

TEST(AdmobAppOpen, ArrivingWithAutoShowItShowsAtOnceAndTheFlagIsUsedUp) {
    // The wish has to be set before start-up, because the ad arrives, and is shown, within StartUp
    // itself.
    AdmobHarness h;
    h.admob->ShowAppOpenOnLoad = true;
    h.StartUp();  // the start-up load arrives
    EXPECT_FALSE(h.admob->ShowAppOpenOnLoad);
    // The banners are hidden once, to make room for the app-open ad.
    EXPECT_EQ(h.manager->hideAllCalls, 1);
    ASSERT_EQ(h.fullScreen.Presented().size(), 1u);
    EXPECT_EQ(h.fullScreen.Presented()[0].format, SimFormat::AppOpen);
}

TEST(AdmobAppOpen, NothingHappensWhileOneShowsOrWhileOneLoadsWithNoneHeld) {
    AdmobHarness h;
    h.StartUp();
    h.admob->ShowAppOpen();
    h.Pass(kEventsArrive);  // opened
    ASSERT_EQ(h.fullScreen.Presented().size(), 1u);
    // The second ask meets an ad already on screen, so the counts of hidden banners, shown ads and
    // loads all stay as they were.
    h.admob->ShowAppOpen();
    EXPECT_EQ(h.manager->hideAllCalls, 1);
    EXPECT_EQ(h.fullScreen.Presented().size(), 1u);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 1);

    // Closing loads the next one; asking while it loads adds no load.
    h.fullScreen.CloseOldest(true);
    // 0.2 s is enough for the close to be handled and the next load to be requested, but not for
    // that ad to arrive, so the ask below falls into the loading state.
    h.Pass(kEventsArrive);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 2);
    EXPECT_EQ(h.manager->resumeAllCalls, 1);
    h.admob->ShowAppOpen();
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 2);
    EXPECT_EQ(h.manager->hideAllCalls, 1);

    // Once loaded it shows on the next ask, reporting its paid impression.
    h.Pass(1.0);
    // Clears the first show's report, leaving only the impression of the second.
    h.firebase.events.clear();
    h.admob->ShowAppOpen();
    h.Pass(kEventsArrive);
    EXPECT_EQ(h.fullScreen.Presented().size(), 2u);
    EXPECT_EQ(h.firebase.ImpressionFormats(), (std::vector<std::string>{"Admob_AppOpen"}));
}

// An ask with nothing held only starts a load. The banners stay up, since there is no ad yet to
// make room for.
TEST(AdmobAppOpen, WithNoneHeldAskingLoadsOne) {
    AdmobHarness h;
    h.sims.SetOffline(true);
    h.StartUp();  // the start-up load fails
    h.sims.SetOffline(false);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 1);
    h.admob->ShowAppOpen();
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 2);
    EXPECT_EQ(h.manager->hideAllCalls, 0);
}

TEST(AdmobAppOpen, AShowFailureLeavesTheBannersHiddenAndLoadsNothing) {
    auto settings = test::SteadySettings();
    // With this fault set to 1 the load still succeeds and only the show fails.
    settings.admob.appOpen.faults.showFailure = 1;
    AdmobHarness h(settings);
    h.StartUp();
    h.admob->ShowAppOpen();
    h.Pass(kEventsArrive);
    // The banners were hidden for the show, and the failure neither brings them back nor starts a
    // load: the count of 1 is the start-up load.
    EXPECT_EQ(h.manager->hideAllCalls, 1);
    EXPECT_EQ(h.manager->resumeAllCalls, 0);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 1);
    // The failed ad is gone: the next ask loads afresh.
    h.admob->ShowAppOpen();
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 2);
}

// --- lifetime -------------------------------------------------------------------------------

TEST(AdmobLifetime, WorkArrivingForADestroyedAdapterIsDropped) {
    AdmobHarness h;
    int initEvents = 0;
    AdsManagerHooks::OnAdmobInitSuccess() = [&] { ++initEvents; };
    // No time passes after this call, so the completion is still waiting when the adapter is
    // destroyed.
    h.admob->Initialize();  // its completion is still with the SDK
    h.engine.Destroy(*h.object);
    // The fake holds a plain pointer to the adapter, which would dangle after the next frame.
    h.manager->admob = nullptr;
    h.Frame();  // the adapter is gone at the end of this frame

    h.Pass(1.0);  // the completion arrives and is queued for an adapter that is no more
    // A completion that still got through would raise the init event and start the first loads, so
    // both are checked.
    EXPECT_EQ(initEvents, 0);
    EXPECT_TRUE(h.sims.AdMob().Requests().empty());
}

}  // namespace
}  // namespace lh
