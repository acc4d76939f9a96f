// The AdMob adapter's start-up, its ad requests and its two ad views, banner and MREC, driven
// through the simulated SDK with every callback raised off the main thread.

#include "ads/ConsentManager.hpp"
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/networks/AdNetworkAdmobHarness.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::AdmobHarness;

// A multiset keeps repeats, so a format asked for twice at start-up fails the comparison with the
// expected loads, where a plain set would hide the second request.
std::multiset<SimFormat> RequestedFormats(AdmobHarness& h) {
    std::multiset<SimFormat> out;
    for (const auto& r : h.sims.AdMob().Requests()) out.insert(r.format);
    return out;
}

// One row of the start-up table: two flags set before Initialize and the exact loads they must
// lead to. A format missing from `loads` must not be requested at all.
struct StartUpCase {
    const char* name;
    bool adsRemoved;
    bool isForFamily;
    std::multiset<SimFormat> loads;
};

class AdmobStartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(AdmobStartUp, CompletesOnTheMainThreadAndLoadsTheFullScreenFormatsItMay) {
    const StartUpCase& c = GetParam();
    AdmobHarness h;
    // Both flags are in place before Initialize, because the loads they steer go out as soon as
    // the completion is handled.
    if (c.adsRemoved) h.engine.prefs().SetInt(AdConstants::kRemoveAdsKey, 1);
    h.manager->IsForFamily = c.isForFamily;
    int initEvents = 0;
    bool initOnMainThread = false;
    // The test body is the main thread here: it runs the frames, so queued work must execute under
    // this id and not under the thread that raised the callback.
    const auto mainThread = std::this_thread::get_id();
    AdsManagerHooks::OnAdmobInitSuccess() = [&] {
        ++initEvents;
        initOnMainThread = std::this_thread::get_id() == mainThread;
    };

    h.admob->Initialize();
    EXPECT_TRUE(h.sims.AdMob().IosAppPauseOnBackground());
    // Ad events are left to arrive on the SDK's own threads, so the adapter has to carry them to
    // the main thread itself.
    EXPECT_FALSE(h.sims.AdMob().RaiseAdEventsOnMainThread());
    // The family tag is configured before the SDK starts.
    EXPECT_EQ(h.sims.AdMob().ChildDirected(), c.isForFamily);
    EXPECT_TRUE(h.sims.AdMob().ConfiguredBeforeInitialize());

    // The completion only queues: nothing has started until the queue drains.
    ASSERT_TRUE(h.Release("AdMob initialization complete"));
    // The release has already run the adapter's callback on another thread. An adapter that
    // started its loads right there would show requests here, one step too early.
    EXPECT_TRUE(h.sims.AdMob().Requests().empty());
    EXPECT_EQ(initEvents, 0);
    h.Frame();

    // By case: the default loads three formats, removed ads leave just the rewarded one, and the
    // family flag takes away the app-open one.
    EXPECT_EQ(RequestedFormats(h), c.loads);
    EXPECT_EQ(initEvents, 1);
    EXPECT_TRUE(initOnMainThread);
    // No banner or MREC is asked for at start-up.
    EXPECT_EQ(h.RequestCount(SimFormat::Banner) + h.RequestCount(SimFormat::Mrec), 0);
}

// Each flag is tried alone against the default row, so a wrong load points to the flag that caused
// it.
INSTANTIATE_TEST_SUITE_P(
    Flags, AdmobStartUp,
    ::testing::Values(
        StartUpCase{"Default",
                    false,
                    false,
                    {SimFormat::Rewarded, SimFormat::Interstitial, SimFormat::AppOpen}},
        StartUpCase{"AdsRemovedLoadsOnlyRewarded", true, false, {SimFormat::Rewarded}},
        StartUpCase{
            "FamilyLoadsNoAppOpen", false, true, {SimFormat::Rewarded, SimFormat::Interstitial}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdmobRequests, EveryLoadCarriesTheConsentExtraAndTheManagersUnitIds) {
    AdmobHarness h;
    // An MREC that arrives while this is false is destroyed on arrival, so the wish is set before
    // the view is asked for.
    h.manager->MrecStatus = true;
    h.StartUp();
    h.admob->ShowBanner();
    h.admob->ShowMREC();
    h.Pass(1.0);

    const std::map<SimFormat, std::string> expected = {{SimFormat::Banner, "banner-unit"},
                                                       {SimFormat::Mrec, "mrec-unit"},
                                                       {SimFormat::Interstitial, "inter-unit"},
                                                       {SimFormat::Rewarded, "rewarded-unit"},
                                                       {SimFormat::AppOpen, "appopen-unit"}};
    // Collects the formats met in the loop. Without the size check after it, a format that was
    // never requested would pass unnoticed, since the loop checks just the requests that exist.
    std::set<SimFormat> seen;
    for (const auto& r : h.sims.AdMob().Requests()) {
        seen.insert(r.format);
        // `at` throws for a format outside the table, so an unexpected kind of request fails the
        // test instead of being compared with an empty id.
        EXPECT_EQ(r.adUnitId, expected.at(r.format));
        EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", "0"}}));
    }
    EXPECT_EQ(seen.size(), expected.size());
    // Every view and every full-screen ad but the app-open one goes to impression tracking.
    EXPECT_EQ(
        std::multiset<std::string>(h.gameAnalytics.tracked.begin(), h.gameAnalytics.tracked.end()),
        (std::multiset<std::string>{"banner-unit", "mrec-unit", "inter-unit", "rewarded-unit"}));
}

TEST(AdmobRequests, WithoutPersonalisationEveryRequestAsksForNonPersonalisedAds) {
    AdmobHarness h;
    // Set ahead of StartUp, because the full-screen loads leave during it. Changed later, those
    // requests would already carry "0".
    ConsentManager::isPersonalized() = false;
    h.StartUp();
    h.admob->ShowBanner();
    h.Pass(1.0);
    // An empty request list would let the loop below pass without checking anything.
    ASSERT_FALSE(h.sims.AdMob().Requests().empty());
    for (const auto& r : h.sims.AdMob().Requests())
        EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
}

TEST(AdmobRequests, TestAdsUseGooglesSampleIdsAndTheMrecTakesTheBannerOne) {
    AdmobHarness h;
    h.manager->TestAds = true;
    h.manager->MrecStatus = true;
    h.StartUp();
    h.admob->ShowBanner();
    // RequestMREC asks for the view without a show call. With the manager's wish on, the view
    // still ends up on the screen, which is what the lookup by view below relies on.
    h.admob->RequestMREC();
    h.Pass(1.0);

    const std::string bannerSample = *AdConstants::GetAdmobTestID(AdFormat::Banner);
    for (const auto& r : h.sims.AdMob().Requests()) {
        // The MREC maps to the banner format, so its request must carry the banner's sample id.
        // The chain's last branch takes whatever is left, which here is app-open.
        const AdFormat format = r.format == SimFormat::Mrec           ? AdFormat::Banner
                                : r.format == SimFormat::Banner       ? AdFormat::Banner
                                : r.format == SimFormat::Interstitial ? AdFormat::Interstitial
                                : r.format == SimFormat::Rewarded     ? AdFormat::Rewarded
                                                                      : AdFormat::AppOpen;
        EXPECT_EQ(r.adUnitId, *AdConstants::GetAdmobTestID(format));
    }
    const auto mrecs = h.Views(SimFormat::Mrec);
    ASSERT_EQ(mrecs.size(), 1u);
    EXPECT_EQ(mrecs[0].adUnitId, bannerSample);
    // Sharing the banner's id must not make it banner-sized: the view keeps the 300 by 250 of an
    // MREC.
    EXPECT_EQ(mrecs[0].width, 300);
    EXPECT_EQ(mrecs[0].height, 250);
}

TEST(AdmobRequests, AnEmptyUnitIdRequestsNothingAndLogsNothing) {
    AdmobHarness h;
    h.manager->BannerID.clear();
    // Cleared before StartUp, since the interstitial is loaded there as well as on the later ask.
    // The count of zero below covers both.
    h.manager->InterstitialID.clear();
    h.StartUp();
    // The capture opens after start-up, so the error count covers the two explicit asks and the
    // second that follows them.
    LogCapture log;
    h.admob->ShowBanner();
    EXPECT_FALSE(h.admob->HasInterstitial(true));
    h.Pass(1.0);
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 0);
    EXPECT_EQ(h.RequestCount(SimFormat::Interstitial), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(AdmobRequests, WithoutAnAdsManagerTheAdapterSaysSoAndRequestsNothing) {
    AdmobHarness h(test::SteadySettings(), /*withManager=*/false);
    // Opened before StartUp, because the line it looks for is written during start-up.
    LogCapture log;
    h.StartUp();
    EXPECT_TRUE(h.sims.AdMob().Requests().empty());
    EXPECT_TRUE(log.Contains("AdNetworkAdmob: no ads manager"));
}

TEST(AdmobRequests, WithoutTheSdkStartUpIsAnErrorLine) {
    AdmobHarness h;
    // The service is taken away after the harness is built and before Initialize, so the adapter
    // finds it null at the moment it starts.
    sdk::SdkServices::Current().admob = nullptr;
    LogCapture log;
    h.admob->Initialize();
    EXPECT_TRUE(log.Contains("AdMob SDK is unavailable"));
}

// --- banner ---------------------------------------------------------------------------------

TEST(AdmobBanner, BeforeStartUpShowBannerDoesNothing) {
    AdmobHarness h;
    h.admob->ShowBanner();
    // The early ShowBanner is not remembered as a wish. Start-up and a full second later there is
    // still no request, so the game has to ask again.
    h.StartUp();
    h.Pass(1.0);
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 0);
    EXPECT_TRUE(h.Views(SimFormat::Banner).empty());
}

TEST(AdmobBanner, ShowsOnceLoadedAndASecondShowReusesTheView) {
    AdmobHarness h;
    h.StartUp();
    h.admob->ShowBanner();
    // The second call comes while the first view is still loading. It must join that load: a count
    // of 2 would mean two views competing for one place.
    h.admob->ShowBanner();
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 1);
    EXPECT_TRUE(h.Views(SimFormat::Banner).empty()) << "visible only once loaded";
    h.Pass(1.0);
    ASSERT_EQ(h.Views(SimFormat::Banner).size(), 1u);
    // The id is kept because a count of one view cannot tell reuse from a destroy and a rebuild.
    const auto viewId = h.Views(SimFormat::Banner)[0].viewId;
    h.admob->ShowBanner();
    h.Pass(1.0);
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 1);
    ASSERT_EQ(h.Views(SimFormat::Banner).size(), 1u);
    EXPECT_EQ(h.Views(SimFormat::Banner)[0].viewId, viewId);
}

TEST(AdmobBanner, HideWhileLoadingDestroysAtOnceAndTheNextShowRequestsAfresh) {
    AdmobHarness h;
    h.StartUp();
    h.admob->ShowBanner();
    // The load answers, its work waits in the queue; the game hides the banner first.
    ASSERT_TRUE(h.Release("view load"));
    // At this point the answer has been raised but its main-thread work has not run. Hiding must
    // make that work stale, or the next frame would show a banner the game no longer wants.
    h.admob->HideBanner();
    h.Pass(1.0);
    EXPECT_TRUE(h.Views(SimFormat::Banner).empty());

    h.admob->ShowBanner();
    // The count rises from 1 to 2 at once, which shows that the hidden view was given up and not
    // kept for reuse.
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 2);
    h.Pass(1.0);
    EXPECT_EQ(h.Views(SimFormat::Banner).size(), 1u);
}

TEST(AdmobBanner, AFailedLoadLeavesNoViewAndTheNextShowAsksAgain) {
    AdmobHarness h;
    h.StartUp();
    // Switched off after StartUp, so the banner's load is the one that fails.
    h.sims.SetOffline(true);
    h.admob->ShowBanner();
    h.Pass(1.0);
    EXPECT_TRUE(h.Views(SimFormat::Banner).empty());
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 1) << "no retry of its own";

    h.sims.SetOffline(false);
    h.admob->ShowBanner();
    h.Pass(1.0);
    EXPECT_EQ(h.RequestCount(SimFormat::Banner), 2);
    EXPECT_EQ(h.Views(SimFormat::Banner).size(), 1u);
}

TEST(AdmobBanner, ALateFailureOfAReplacedViewLeavesItsSuccessorAlone) {
    AdmobHarness h;
    h.StartUp();
    h.sims.SetOffline(true);
    h.admob->ShowBanner();  // this view's load will fail
    // A load answers as the network was when it was asked for. Going online here does not rescue
    // the first view, but lets the second one fill.
    h.sims.SetOffline(false);
    ASSERT_TRUE(h.Release("view load"));  // its failure waits in the queue
    // The order matters: the first view is replaced while its failure is still queued. If that
    // failure were matched by format and not by view, it would remove the new banner and the count
    // below would be 0.
    h.admob->HideBanner();
    h.admob->ShowBanner();  // a fresh view, whose load will fill
    h.Pass(1.0);
    EXPECT_EQ(h.Views(SimFormat::Banner).size(), 1u);
}

// The two rows differ in both width and position, so an adapter that ignored either setting could
// satisfy one row at most.
struct SizeCase {
    BannerWidth width;
    AdViewPosition position;
    int expectedWidth;  // dp: 320 for half, the simulated screen's 853 for full
    sdk::sim::ViewAnchor expectedAnchor;
};

class AdmobBannerSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AdmobBannerSize, FollowsTheManagersWidthAndPosition) {
    AdmobHarness h;
    // Size and position are set before the first ShowBanner, as the view is created there.
    h.manager->BannerSize = GetParam().width;
    h.manager->BannerPos = GetParam().position;
    h.StartUp();
    h.admob->ShowBanner();
    h.Pass(1.0);
    const auto views = h.Views(SimFormat::Banner);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].width, GetParam().expectedWidth);
    EXPECT_EQ(views[0].anchor, GetParam().expectedAnchor);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdmobBannerSize,
                         ::testing::Values(SizeCase{BannerWidth::Half, AdViewPosition::Bottom, 320,
                                                    sdk::sim::ViewAnchor::BottomCenter},
                                           SizeCase{BannerWidth::Full, AdViewPosition::Top, 853,
                                                    sdk::sim::ViewAnchor::TopCenter}));

// --- MREC -----------------------------------------------------------------------------------

TEST(AdmobMrec, ArrivingUnwantedItIsDestroyedAndWantedItStays) {
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "unwanted");
        AdmobHarness h;
        h.manager->MrecStatus = wanted;
        // Unlike ShowMREC, this request works before start-up. Whether the view survives is
        // decided on arrival, by the manager's wish at that time.
        h.admob->RequestMREC();  // ahead of need: before start-up, as the manager does
        EXPECT_EQ(h.RequestCount(SimFormat::Mrec), 1);
        h.Pass(1.0);
        EXPECT_EQ(h.Views(SimFormat::Mrec).size(), wanted ? 1u : 0u);
        // Dropping an unwanted view is the adapter's own business; the manager is not called back
        // for it.
        EXPECT_EQ(h.manager->destroyMrecCalls, 0);
    }
}

TEST(AdmobMrec, ShowBeforeStartUpDoesNothingAndAfterItReusesTheView) {
    AdmobHarness h;
    h.manager->MrecStatus = true;
    h.admob->ShowMREC();
    // The early show leaves no request behind, so the single request counted further down belongs
    // to the show after start-up.
    EXPECT_EQ(h.RequestCount(SimFormat::Mrec), 0);
    h.StartUp();
    h.admob->ShowMREC();
    h.Pass(1.0);
    h.admob->ShowMREC();
    EXPECT_EQ(h.RequestCount(SimFormat::Mrec), 1);
    EXPECT_EQ(h.Views(SimFormat::Mrec).size(), 1u);
    h.admob->HideMREC();
    EXPECT_TRUE(h.Views(SimFormat::Mrec).empty());
}

TEST(AdmobMrec, AFailedLoadDropsTheManagersMrecWish) {
    AdmobHarness h;
    h.StartUp();
    h.manager->MrecStatus = true;
    h.sims.SetOffline(true);
    h.admob->ShowMREC();
    h.Pass(1.0);
    // The manager hears of the failure exactly once and its wish goes off with it, so nothing
    // keeps waiting for an MREC that did not come.
    EXPECT_EQ(h.manager->destroyMrecCalls, 1);
    EXPECT_FALSE(h.manager->MrecStatus);
    EXPECT_TRUE(h.Views(SimFormat::Mrec).empty());
}

// --- paid views -----------------------------------------------------------------------------

TEST(AdmobViews, EachPaidImpressionIsReportedOnceWithItsFormatAndUnit) {
    AdmobHarness h;
    h.manager->MrecStatus = true;
    h.StartUp();
    // Whatever start-up logged is dropped, because the loop below accepts nothing but impressions.
    h.firebase.events.clear();
    h.admob->ShowBanner();
    h.admob->ShowMREC();
    h.Pass(1.0);  // both load and show once; their refresh is 30 s away

    std::multiset<std::string> units;
    for (const auto& e : h.firebase.events) {
        ASSERT_EQ(e.name, "ad_impression");
        units.insert(e.Text("ad_unit_name"));
        EXPECT_EQ(e.Text("no_placement"), "nothing");
    }
    // The reported unit is the format's label, an underscore and the unit id, such as "MREC" and
    // "mrec-unit" giving "MREC_mrec-unit". The multiset makes a double report of one view show up.
    EXPECT_EQ(units, (std::multiset<std::string>{"Banner_banner-unit", "MREC_mrec-unit"}));
    EXPECT_EQ(h.manager->callsOffMainThread, 0);
}

TEST(AdmobAppState, NotificationsReachTheManagerOnTheMainThread) {
    AdmobHarness h;
    h.StartUp();
    h.sims.AdMob().NotifyAppState(sdk::admob::AppState::Background);
    h.sims.AdMob().NotifyAppState(sdk::admob::AppState::Foreground);
    h.Pass(0.5);
    // A vector comparison also checks the order: the background notice must not be overtaken by
    // the foreground one while both wait in the queue.
    EXPECT_EQ(h.manager->appStates,
              (std::vector<sdk::admob::AppState>{sdk::admob::AppState::Background,
                                                 sdk::admob::AppState::Foreground}));
    EXPECT_EQ(h.manager->callsOffMainThread, 0);
}

TEST(AdmobAppState, StartingTwiceDoesNotDoubleTheNotifications) {
    AdmobHarness h;
    h.admob->Initialize();
    h.StartUp();
    h.sims.AdMob().NotifyAppState(sdk::admob::AppState::Foreground);
    h.Pass(0.5);
    // With a subscription from each of the two starts, this one notification would be recorded
    // twice.
    EXPECT_EQ(h.manager->appStates.size(), 1u);
}

}  // namespace
}  // namespace lh
