// The AdMob adapter under the orderings the real SDK produces: a load that lands while another
// ad of the format is on the screen, a reward or a paid event after the close, an app-open ad
// asked for twice before it opens, and a second start. Each watched ad pays once, each
// impression is reported once, and the ad on the screen keeps its events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/networks/AdNetworkAdmobHarness.hpp"
#include "ads/networks/AnalyticsManager.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::AdmobHarness;

constexpr double kShowEventsArrive = 0.2;  // opened, impression, paid, closed: after 0.05 s

struct OrderingFormat {
    const char* name;
    SimFormat format;
};
constexpr OrderingFormat kOrderingFormats[] = {{"interstitial", SimFormat::Interstitial},
                                      {"rewarded", SimFormat::Rewarded}};

bool HasAd(AdmobHarness& h, SimFormat format, bool doRequest) {
    return format == SimFormat::Rewarded ? h.admob->HasRewarded(doRequest)
                                         : h.admob->HasInterstitial(doRequest);
}
void ShowAd(AdmobHarness& h, SimFormat format) {
    if (format == SimFormat::Rewarded)
        h.admob->ShowRewardedAd();
    else
        h.admob->ShowInterstitial();
}
std::string ImpressionOf(SimFormat format) {
    return format == SimFormat::Rewarded ? "Admob_Rewarded" : "Admob_Interstitial";
}

TEST(AdmobOrdering, ALoadLandingWhileAnotherAdOfTheFormatShowsLeavesTheShownOneWhole) {
    for (const OrderingFormat& c : kOrderingFormats) {
        SCOPED_TRACE(c.name);
        AdmobHarness h;
        h.sims.SetOffline(true);  // the start-up loads fail
        h.StartUp();
        h.sims.SetOffline(false);
        // Two loads in flight, a quarter of a second apart (as ShowRewarded asking twice does).
        ASSERT_FALSE(HasAd(h, c.format, true));
        h.Pass(0.25);
        ASSERT_FALSE(HasAd(h, c.format, true));
        h.Pass(0.3);
        ASSERT_TRUE(HasAd(h, c.format, false)) << "the first load has landed";
        int paid = 0;
        h.manager->pendingReward = [&] { ++paid; };  // a stand-in interstitial pays on close
        h.firebase.events.clear();
        ShowAd(h, c.format);
        h.Pass(0.3);  // the second load lands while the first ad is on the screen
        h.fullScreen.CloseOldest(/*watchedToEnd=*/true);
        h.Pass(kShowEventsArrive);

        EXPECT_EQ(paid, 1);
        EXPECT_EQ(h.firebase.ImpressionFormats(), std::vector<std::string>{ImpressionOf(c.format)});
        EXPECT_EQ(h.manager->showBannerCalls, 1);
        EXPECT_EQ(h.RequestCount(c.format), 4) << "start-up, two asks and the close's";
    }
}

TEST(AdmobOrdering, AWatchedRewardedAdPaysOnceWhicheverComesFirstAndHoweverLate) {
    for (bool rewardAfterClose : {false, true}) {
        SCOPED_TRACE(rewardAfterClose ? "reward after the close" : "reward before the close");
        auto settings = test::SteadySettings();
        settings.admob.rewarded.faults.rewardAfterClose = rewardAfterClose ? 1 : 0;
        AdmobHarness h(settings);
        h.StartUp();
        ASSERT_TRUE(h.admob->HasRewarded(true));
        int paid = 0;
        h.manager->pendingReward = [&] { ++paid; };
        h.admob->ShowRewardedAd();
        h.fullScreen.CloseOldest(/*watchedToEnd=*/true);

        // The first of the two is handled, and the next ad loads, before the second arrives.
        ASSERT_TRUE(h.Release(rewardAfterClose ? "closed" : "' reward"));
        h.Frame();
        if (rewardAfterClose) {
            ASSERT_TRUE(h.Release("load"));
            h.Frame();
        }
        ASSERT_TRUE(h.Release(rewardAfterClose ? "' reward" : "closed"));
        h.Frame();
        h.Pass(1.0);

        EXPECT_EQ(paid, 1);
        EXPECT_FALSE(h.manager->pendingReward);
        EXPECT_EQ(h.manager->showBannerCalls, 1);
        EXPECT_TRUE(h.admob->HasRewarded(false)) << "the next ad is ready";
    }
}

TEST(AdmobOrdering, APaidEventAfterTheCloseIsReportedOnce) {
    for (const OrderingFormat& c : kOrderingFormats) {
        SCOPED_TRACE(c.name);
        AdmobHarness h;
        h.StartUp();
        ASSERT_TRUE(HasAd(h, c.format, true));
        h.firebase.events.clear();
        ShowAd(h, c.format);
        h.fullScreen.CloseOldest(/*watchedToEnd=*/true);
        ASSERT_TRUE(h.Release("closed"));
        h.Frame();  // the close loads the next ad
        ASSERT_TRUE(h.Release(" paid"));
        h.Frame();
        h.Pass(1.0);
        EXPECT_EQ(h.firebase.ImpressionFormats(), std::vector<std::string>{ImpressionOf(c.format)});
    }
}

TEST(AdmobOrdering, APaidEventHeldUntilTheNextShowBeganIsReportedOnceForItsOwnAd) {
    for (const OrderingFormat& c : kOrderingFormats) {
        SCOPED_TRACE(c.name);
        auto settings = test::SteadySettings();
        settings.admob.interstitial.faults.latePaid = 1;
        settings.admob.rewarded.faults.latePaid = 1;
        AdmobHarness h(settings);
        h.StartUp();
        ASSERT_TRUE(HasAd(h, c.format, true));
        h.firebase.events.clear();
        ShowAd(h, c.format);
        h.Pass(kShowEventsArrive);
        h.fullScreen.CloseOldest(true);
        h.Pass(1.0);  // closed; the next ad loads
        EXPECT_TRUE(h.firebase.ImpressionFormats().empty()) << "the paid event is held back";

        ASSERT_TRUE(HasAd(h, c.format, true));
        ShowAd(h, c.format);  // the first ad's paid event arrives now
        h.Pass(kShowEventsArrive);
        h.fullScreen.CloseOldest(true);
        h.Pass(kShowEventsArrive);
        EXPECT_EQ(h.firebase.ImpressionFormats(), std::vector<std::string>{ImpressionOf(c.format)});
    }
}

TEST(AdmobOrdering, AnAppOpenAdAskedForTwiceBeforeItOpensShowsOnceAndTheBannersReturn) {
    AdmobHarness h;
    h.StartUp();
    h.admob->ShowAppOpen();
    h.admob->ShowAppOpen();  // the "opened" event has not come yet
    h.Pass(kShowEventsArrive);
    EXPECT_EQ(h.fullScreen.Presented().size(), 1u);
    EXPECT_EQ(h.manager->hideAllCalls, 1);

    h.fullScreen.CloseOldest(true);
    h.Pass(kShowEventsArrive);
    EXPECT_EQ(h.manager->resumeAllCalls, 1);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 2);
    EXPECT_EQ(h.firebase.ImpressionFormats(), std::vector<std::string>{"Admob_AppOpen"});
}

TEST(AdmobOrdering, EveryFullScreenShowAndCloseRestartsTheAppOpenQuietTime) {
    AdmobHarness h;
    h.StartUp();
    h.admob->ShowAppOpen();
    EXPECT_EQ(h.manager->extendAppOpenCalls, 1) << "the app-open show itself";
    h.Pass(kShowEventsArrive);
    h.fullScreen.CloseOldest(true);
    h.Pass(kShowEventsArrive);
    EXPECT_EQ(h.manager->extendAppOpenCalls, 2);
    for (const OrderingFormat& c : kOrderingFormats) {
        ASSERT_TRUE(HasAd(h, c.format, true)) << c.name;
        ShowAd(h, c.format);
        h.Pass(kShowEventsArrive);
        h.fullScreen.CloseOldest(true);
        h.Pass(kShowEventsArrive);
    }
    EXPECT_EQ(h.manager->extendAppOpenCalls, 4);
}

TEST(AdmobStartUp, ASecondStartRequestsNothingAndKeepsTheReadyAds) {
    AdmobHarness h;
    h.StartUp();
    ASSERT_TRUE(h.admob->HasRewarded(false));
    ASSERT_TRUE(h.admob->HasInterstitial(false));
    h.admob->Initialize();  // the splash starts the networks once more
    h.Pass(1.0);
    EXPECT_EQ(h.RequestCount(SimFormat::Rewarded), 1);
    EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 1);
    EXPECT_EQ(h.RequestCount(SimFormat::AppOpen), 1);
    EXPECT_TRUE(h.admob->HasRewarded(false));
    EXPECT_TRUE(h.admob->HasInterstitial(false));
    EXPECT_EQ(h.sims.AdMob().AppStateChanged.HandlerCount(), 1u);
}

}  // namespace
}  // namespace lh
