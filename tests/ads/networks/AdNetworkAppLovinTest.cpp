// The MAX adapter on the manual simulators: start-up flags and completion, banner and MREC
// views, full-screen ads with rewards, the retry schedule, revenue, and the thread crossing.
// Every simulator callback is released on a thread of its own, as the real SDK's would be, and
// the engine clock is stepped frame by frame.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/AdsTestSupport.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdNetworkAppLovin.hpp"
#include "ads/networks/AdsManagerHooks.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/Simulators.hpp"

namespace lh {
namespace {

using sdk::sim::ViewAnchor;

// The engine's step. Every RunSim advances engine time by this much, however many simulated
// seconds it covers.
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kWatchSeconds = 20;  // longer than any simulated full-screen show
// These strings come first because the load descriptions further down are built from them, and
// objects at namespace scope in one file are initialized in the order they are written.
const std::string kBannerUnit = "max-banner";
const std::string kMrecUnit = "max-mrec";
const std::string kInterUnit = "max-inter";
const std::string kRewardedUnit = "max-rewarded";

// The ads manager as the adapter sees it: configuration to read, and counters of what the
// adapter handed back.
class FakeManager final : public AdsManagerHooks {
public:
    // Registers itself as the current manager, which is how the adapter finds it. The hooks
    // capture `this`, so the object has to stay where it was built.
    FakeManager() {
        SetCurrent(this);
        m_onBannerLoaded = [this] { ++bannerLoadedHooks; };
        m_onBannerFailed = [this] { ++bannerFailedHooks; };
        m_onMrecLoaded = [this] { ++mrecLoadedHooks; };
        m_onMrecFailed = [this] { ++mrecFailedHooks; };
    }
    // Clears the registration, so no later test meets a pointer to a manager that is gone.
    ~FakeManager() override { Detach(); }
    /// No ads manager is current any more.
    void Detach() {
        // The check makes a second call harmless, as when a test detaches and the destructor
        // follows, and leaves another manager's registration alone.
        if (Current() == this) SetCurrent(nullptr);
    }

    bool GetTestAds() const override { return testAds; }
    bool GetIsForFamily() const override { return isForFamily; }
    // The AdMob ids differ from the MAX ones, so an adapter reading the wrong getter fails the
    // checks on units and load descriptions.
    std::string GetBannerID() const override { return "admob-banner"; }
    std::string GetMrecID() const override { return "admob-mrec"; }
    std::string GetInterstitialID() const override { return "admob-inter"; }
    std::string GetRewardedID() const override { return "admob-rewarded"; }
    std::string GetAppOpenID() const override { return "admob-appopen"; }
    std::string GetMaxSDKKey() const override { return sdkKey; }
    std::string GetMaxBanner() const override { return kBannerUnit; }
    std::string GetMaxMRec() const override { return kMrecUnit; }
    std::string GetMaxInterstitial() const override { return kInterUnit; }
    std::string GetMaxRewarded() const override { return kRewardedUnit; }
    BannerWidth GetBannerSize() const override { return bannerSize; }
    AdViewPosition GetBannerPos() const override { return bannerPos; }
    // Top right on purpose: the layout tests expect the MREC at the bottom centre, which shows
    // that the adapter does not take its place from here.
    AdViewPosition GetMrecPos() const override { return AdViewPosition::TopRight; }
    bool GetMrecStatus() const override { return false; }
    // The answer depends on the moment of the call. While a reward waits, the interstitial counts
    // as RewardedInt; once InvokeReward has emptied the slot it is a plain one, so the kind must
    // be read before the reward is paid.
    AdFormat InterstitialType() const override {
        return pendingReward ? AdFormat::RewardedInt : AdFormat::Interstitial;
    }
    std::optional<std::string> AdvertisingID() const override { return advertisingId; }

    // The slot is emptied before the reward runs. A repeated call then pays nothing, and a reward
    // that stores a new pending one does not have it wiped afterwards. The explicit null is needed
    // because a moved-from std::function has no guaranteed state.
    void InvokeReward() override {
        if (!pendingReward) return;
        auto reward = std::move(pendingReward);
        pendingReward = nullptr;
        reward();
    }
    // Counted as the sign that a full-screen ad has closed: the adapter asks for the banner once
    // per close.
    void ShowBanner() override { ++showBannerCalls; }
    void HideAllBanners() override {}
    void ResumeAllBanners() override {}
    void DestroyMREC() override {}
    void OnAppStateChanged(sdk::admob::AppState) override {}

    const std::function<void()>& OnMaxBannerLoaded() const override { return m_onBannerLoaded; }
    const std::function<void()>& OnMaxBannerFailed() const override { return m_onBannerFailed; }
    const std::function<void()>& OnMaxMrecLoaded() const override { return m_onMrecLoaded; }
    const std::function<void()>& OnMaxMrecFailed() const override { return m_onMrecFailed; }

    bool testAds = false;
    bool isForFamily = false;
    std::string sdkKey = "max-sdk-key";
    BannerWidth bannerSize = BannerWidth::Full;
    AdViewPosition bannerPos = AdViewPosition::Bottom;
    std::optional<std::string> advertisingId;
    // Set by a test before a show. It is emptied by payment, so a value still here after a show
    // means that nothing was paid.
    std::function<void()> pendingReward;
    int showBannerCalls = 0;
    int bannerLoadedHooks = 0, bannerFailedHooks = 0, mrecLoadedHooks = 0, mrecFailedHooks = 0;

private:
    // Kept as members because the getters hand out references to them.
    std::function<void()> m_onBannerLoaded, m_onBannerFailed, m_onMrecLoaded, m_onMrecFailed;
};

// Keeps every "ad_impression" as (ad_format, ad_unit_name, placement name, placement value).
class RecordingFirebase final : public sdk::Firebase {
public:
    struct Impression {
        std::string format, unitName, placementKey, placementValue;
    };
    // The callback is dropped and never answered. World sets the readiness flag by hand instead,
    // so reports do not wait for this check.
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)>) override {}
    sdk::firebase::App DefaultInstance() override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(
        const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
    // Reads the parameters by position, so their order is part of what the tests fix: 2 is the
    // unit name, 3 the format and 6 the placement, whose name is recorded too. An event with
    // another name or a count other than 7 is left out and shows up as a missing impression.
    void LogEvent(std::string_view name,
                  const std::vector<sdk::firebase::Parameter>& parameters) override {
        if (name != "ad_impression" || parameters.size() != 7) return;
        auto text = [](const sdk::firebase::Parameter& p) {
            auto* s = std::get_if<std::string>(&p.value);
            // A numeric parameter comes back as an empty string, so a value of the wrong type
            // fails the comparison without an exception.
            return s ? *s : std::string();
        };
        impressions.push_back(
            {text(parameters[3]), text(parameters[2]), parameters[6].name, text(parameters[6])});
    }
    std::vector<Impression> impressions;
};

// The common starting point. Tests that need faults or other fill rates change a copy before
// building World, because the constructor hands the settings to the simulators.
sdk::sim::SimSettings BaseSettings() {
    sdk::sim::SimSettings s;
    s.max.mrecAdUnits = {kMrecUnit};
    s.max.networkNames = {"AppLovin"};
    return s;
}

// One engine with the adapter, the simulators in manual mode and a fake ads manager. The
// engine goes first, so the adapter leaves the simulators it subscribed to.
class World {
public:
    // Members are built in the order they are declared, so the folder and the banner presenter
    // exist before the simulators that receive them.
    explicit World(const sdk::sim::SimSettings& settings = BaseSettings())
        : sims(settings, dir.Path(), {nullptr, &banners, nullptr}, true) {
        // The services, the readiness flag and the dispatcher are all set up before the adapter is
        // added, so it finds them from its first moment. The services point into this object and
        // own nothing.
        auto& services = sdk::SdkServices::Current();
        services.max = &sims.Max();
        services.gameAnalytics = &sims.GameAnalytics();
        services.firebase = &firebase;
        FirebaseReadiness::Flag() = true;
        ThreadDispatcher::Initialize();
        adapter = &engine.CreateObject("MAX").AddComponent<AdNetworkAppLovin>();
    }

    // Runs `work` on a thread of its own, as the SDK's threads run its callbacks.
    void OnSdkThread(const std::function<void()>& work) { std::thread(work).join(); }
    // Releases the first waiting callback whose description holds `fragment`.
    bool Release(const std::string& fragment) {
        // Written on the other thread and read after the join, which makes the plain bool free of
        // a race.
        bool released = false;
        OnSdkThread([&] { released = sims.Manual()->ReleaseFirstMatching(fragment); });
        return released;
    }
    // Moves the simulators' clock, releasing what falls due, then runs one frame.
    void RunSim(double seconds) {
        // One thread releases everything that falls due, then a single frame runs what was queued.
        // A load asked for in that frame is therefore still waiting when this returns, which is
        // why tests can look for the reload right after a show.
        OnSdkThread([&] { sims.Manual()->RunFor(seconds); });
        engine.Tick(kFrame);
    }
    bool IsPending(const std::string& fragment) {
        // Matches part of a description, so a short fragment such as "load" finds any format's
        // load.
        for (const auto& p : sims.Manual()->PendingCallbacks())
            if (p.description.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Starts MAX and lets its initialized event reach the main thread; no load is answered.
    void StartMax() {
        // The failed assertion leaves just this helper, and the calling test goes on. The frame
        // after the release is what starts the first loads.
        adapter->Initialize();
        ASSERT_TRUE(Release("MAX initialization complete"));
        engine.Tick(kFrame);
    }
    // Seconds of game time, frame by frame, until a new load matching `what` waits in the simulator.
    float SecondsUntilLoad(const std::string& what, float limit = 100) {
        // Ticks the engine alone, so the simulator answers nothing meanwhile. The result is 0 if a
        // matching load already waits, and about `limit` if none comes, so a lost retry fails the
        // comparison instead of looping for ever.
        const float start = engine.time().time;
        while (!IsPending(what) && engine.time().time - start < limit) engine.Tick(kFrame);
        return engine.time().time - start;
    }

    // In this order: the simulators outlive the engine, the engine outlives the manager.
    test::TempDir dir;
    sdk::sim::HeadlessBannerPresenter banners;
    sdk::sim::Simulators sims;
    Engine engine;
    FakeManager manager;
    RecordingFirebase firebase;
    // Owned by the engine. After the component is destroyed this pointer must not be used.
    AdNetworkAppLovin* adapter = nullptr;
};

// These texts must match the simulator's descriptions letter for letter. The full-screen ones end
// in "load" and the view ones in "view load", each with its unit in quotes, so a fragment picks
// out one format.
const std::string kInterLoad = "MAX interstitial '" + kInterUnit + "' load";
const std::string kRewardedLoad = "MAX rewarded '" + kRewardedUnit + "' load";
const std::string kBannerViewLoad = "MAX banner '" + kBannerUnit + "' view load";
const std::string kMrecViewLoad = "MAX mrec '" + kMrecUnit + "' view load";

// --- start-up --------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    bool testAds, family, debug, adsRemoved;
};

class MaxStartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(MaxStartUp, HandsItsFlagsToMaxAndLoadsOnceStarted) {
    const StartCase c = GetParam();
    World w;
    w.manager.testAds = c.testAds;
    w.manager.isForFamily = c.family;
    w.manager.advertisingId = "device-ad-id";
    if (c.debug) w.engine.prefs().SetInt(AdConstants::kDevModeKey, 1);
    if (c.adsRemoved) w.engine.prefs().SetInt(AdConstants::kRemoveAdsKey, 1);
    int initHooks = 0;
    AdsManagerHooks::OnApplovinInitSuccess() = [&] { ++initHooks; };

    w.adapter->Initialize();
    // Read while the completion is still held back, which shows that the flags are handed over
    // during Initialize and not after it.
    const auto config = w.sims.Max().GetConfiguration();
    EXPECT_EQ(config.testDeviceAdvertisingIds,
              c.testAds ? std::vector<std::string>{"device-ad-id"} : std::vector<std::string>{});
    EXPECT_EQ(config.verboseLogging, c.debug);
    EXPECT_EQ(config.ageRestrictedUser, c.family);
    EXPECT_TRUE(config.hasUserConsent);  // consent flags at their start values
    EXPECT_EQ(config.sdkKey, "max-sdk-key");

    // Until the initialized event has reached the main thread, nothing is ready or loaded.
    EXPECT_FALSE(w.adapter->HasInterstitial(true));
    EXPECT_FALSE(w.adapter->HasRewarded(true));
    EXPECT_FALSE(w.adapter->HasBanner());
    ASSERT_TRUE(w.Release("MAX initialization complete"));
    EXPECT_FALSE(w.IsPending("load"));
    // The completion has been raised on its own thread, but the hook belongs to the main thread
    // and has to wait for the next frame.
    EXPECT_EQ(initHooks, 0);

    w.engine.Tick(kFrame);
    EXPECT_TRUE(w.IsPending(kRewardedLoad));
    EXPECT_EQ(w.IsPending(kInterLoad), !c.adsRemoved);
    // With ads removed the interstitial is not even subscribed to; otherwise there is exactly one
    // handler.
    EXPECT_EQ(w.sims.Max().Interstitial.OnAdHiddenEvent.HandlerCount(), c.adsRemoved ? 0u : 1u);
    EXPECT_EQ(initHooks, 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, MaxStartUp,
                         ::testing::Values(StartCase{"Plain", false, false, false, false},
                                           StartCase{"TestFamilyDebug", true, true, true, false},
                                           StartCase{"AdsRemoved", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaxAdapter, TestAdsWithoutAnAdvertisingIdRegistersNoTestDevice) {
    World w;
    w.manager.testAds = true;
    w.adapter->Initialize();
    // The list stays empty, rather than holding one empty id.
    EXPECT_TRUE(w.sims.Max().GetConfiguration().testDeviceAdvertisingIds.empty());
}

TEST(MaxAdapter, WithoutAnAdsManagerItSaysSoAndStartsNothing) {
    World w;
    w.manager.Detach();
    LogCapture log;
    w.adapter->Initialize();
    EXPECT_TRUE(log.Contains("no ads manager"));
    // The configuration is still blank, so the adapter stopped before handing anything over and
    // not merely before starting.
    EXPECT_TRUE(w.sims.Max().GetConfiguration().sdkKey.empty());
    EXPECT_FALSE(w.IsPending("MAX initialization complete"));
}

TEST(MaxAdapter, DisablingAfterStartUpDropsOnlyTheInitializedSubscription) {
    World w;
    w.StartMax();
    EXPECT_FALSE(w.adapter->HasBanner());  // creates the banner view
    // Disabling takes away one subscription. The view's load is still unanswered here, so the rest
    // of the test shows that its event gets through to a disabled adapter.
    w.adapter->SetEnabled(false);
    EXPECT_EQ(w.sims.Max().OnSdkInitializedEvent.HandlerCount(), 0u);

    ASSERT_TRUE(w.Release(kBannerViewLoad));
    w.engine.Tick(kFrame);
    EXPECT_TRUE(w.adapter->HasBanner());
    EXPECT_EQ(w.manager.bannerLoadedHooks, 1);
}

// --- banner and MREC views -----------------------------------------------------------------

TEST(MaxAdapter, BannerIsCreatedOnFirstDemandAfterStartUpAndReadyOnceLoaded) {
    World w;
    EXPECT_FALSE(w.adapter->HasBanner());
    // Destroying a banner that was never made must do nothing, and the calls before start-up must
    // not create one.
    w.adapter->DestroyBanner();
    EXPECT_FALSE(w.IsPending("banner"));  // no view was asked for

    w.StartMax();
    EXPECT_FALSE(w.adapter->HasBanner());
    EXPECT_TRUE(w.IsPending(kBannerViewLoad));
    EXPECT_FALSE(w.adapter->HasBanner());  // created, not loaded
    ASSERT_TRUE(w.Release(kBannerViewLoad));
    w.engine.Tick(kFrame);
    EXPECT_TRUE(w.adapter->HasBanner());
    EXPECT_EQ(w.manager.bannerLoadedHooks, 1);

    w.adapter->ShowBanner();
    // Loading alone puts nothing on the screen; the view becomes visible through ShowBanner.
    ASSERT_EQ(w.banners.VisibleViews().size(), 1u);
    EXPECT_EQ(w.banners.VisibleViews()[0].adUnitId, kBannerUnit);
}

TEST(MaxAdapter, FailedBannerLoadClearsTheFlagAndRaisesTheFailedHook) {
    auto settings = BaseSettings();
    // A fill rate of 0 makes every banner load come back as a failure.
    settings.max.banner.fillRate = 0;
    World w(settings);
    w.StartMax();
    EXPECT_FALSE(w.adapter->HasBanner());
    ASSERT_TRUE(w.Release(kBannerViewLoad));
    w.engine.Tick(kFrame);
    EXPECT_FALSE(w.adapter->HasBanner());
    EXPECT_EQ(w.manager.bannerFailedHooks, 1);
    EXPECT_EQ(w.manager.bannerLoadedHooks, 0);
}

TEST(MaxAdapter, HidingOneViewDestroysItAndLeavesTheOther) {
    World w;
    w.StartMax();
    // Called for the side effect: the first demand creates the view and starts its load, so the
    // result is ignored here and below.
    w.adapter->HasBanner();
    w.adapter->HasMrecBanner();
    // One second is enough for both loads to answer, and the frame inside delivers the two
    // answers.
    w.RunSim(1);
    ASSERT_TRUE(w.adapter->HasBanner());
    ASSERT_TRUE(w.adapter->HasMrecBanner());
    w.adapter->ShowBanner();
    w.adapter->ShowMrecBanner();
    ASSERT_EQ(w.banners.VisibleViews().size(), 2u);

    w.adapter->HideMrecBanner();
    ASSERT_EQ(w.banners.VisibleViews().size(), 1u);
    EXPECT_EQ(w.banners.VisibleViews()[0].adUnitId, kBannerUnit);
    // This also guards against a shared loaded flag: hiding the MREC must not make the banner look
    // unloaded.
    EXPECT_TRUE(w.adapter->HasBanner());

    w.adapter->HideBanner();
    EXPECT_TRUE(w.banners.VisibleViews().empty());
    // The next demand makes a fresh view that must load again.
    EXPECT_FALSE(w.adapter->HasBanner());
    EXPECT_TRUE(w.IsPending(kBannerViewLoad));
}

TEST(MaxAdapter, AnAnswerQueuedBeforeTheViewWasDestroyedIsStale) {
    World w;
    w.StartMax();
    w.adapter->HasBanner();
    ASSERT_TRUE(w.Release(kBannerViewLoad));  // queued, not yet run
    // Hidden between the release and the frame, so the answer belongs to a view that no longer
    // exists when it is handled. It must neither raise the hook nor mark the next view as loaded.
    w.adapter->HideBanner();
    w.engine.Tick(kFrame);
    EXPECT_EQ(w.manager.bannerLoadedHooks, 0);
    EXPECT_FALSE(w.adapter->HasBanner());  // a fresh view
    EXPECT_FALSE(w.adapter->HasBanner());  // that has not loaded yet
}

// One screen and banner setting with the resulting places and widths. The position varies from row
// to row, so a fixed anchor cannot pass.
struct LayoutCase {
    const char* name;
    ScreenOrientation orientation;
    BannerWidth size;
    AdViewPosition bannerPos;
    ViewAnchor bannerAnchor;
    int mrecWidth;  // the MREC is 300 wide unless the half-width rule sets 320
};

class MaxViewLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MaxViewLayout, BannerFollowsBannerPosAndTheMrecSitsAtBottomCentre) {
    const LayoutCase c = GetParam();
    World w;
    // Orientation and banner settings come before the first demand, because the views are created
    // by it.
    w.engine.device().SetScreenOrientation(c.orientation);
    w.manager.bannerSize = c.size;
    w.manager.bannerPos = c.bannerPos;
    w.StartMax();
    w.adapter->HasBanner();
    w.adapter->HasMrecBanner();
    w.RunSim(1);
    w.adapter->ShowBanner();
    w.adapter->ShowMrecBanner();

    std::map<std::string, sdk::sim::BannerViewInfo> views;
    for (const auto& v : w.banners.VisibleViews()) views[v.adUnitId] = v;
    // Stops the test if a view is missing, since the lookups below would otherwise add a default
    // entry and compare that.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[kBannerUnit].anchor, c.bannerAnchor);
    // The banner is 320 wide in all four rows, including the full-width one.
    EXPECT_EQ(views[kBannerUnit].width, 320);
    EXPECT_EQ(views[kMrecUnit].anchor, ViewAnchor::BottomCenter);
    // The 320 needs both conditions. Either landscape orientation with Half gives 320, but
    // landscape with Full and portrait with Half both stay at 300.
    EXPECT_EQ(views[kMrecUnit].width, c.mrecWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MaxViewLayout,
    ::testing::Values(
        LayoutCase{"LandscapeHalf", ScreenOrientation::LandscapeLeft, BannerWidth::Half,
                   AdViewPosition::Top, ViewAnchor::TopCenter, 320},
        LayoutCase{"LandscapeRightHalf", ScreenOrientation::LandscapeRight, BannerWidth::Half,
                   AdViewPosition::Center, ViewAnchor::Center, 320},
        LayoutCase{"LandscapeFull", ScreenOrientation::LandscapeLeft, BannerWidth::Full,
                   AdViewPosition::BottomLeft, ViewAnchor::BottomLeft, 300},
        LayoutCase{"PortraitHalf", ScreenOrientation::Portrait, BannerWidth::Half,
                   AdViewPosition::Bottom, ViewAnchor::BottomCenter, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaxAdapter, EachViewFollowsOnlyTheEventsOfItsOwnUnit) {
    auto settings = BaseSettings();
    // The MREC fails while the banner fills within the same second, so answers of both kinds
    // cross. A handler that ignored the unit would raise a wrong hook for one of them.
    settings.max.mrec.fillRate = 0;
    World failing(settings);
    failing.StartMax();
    failing.adapter->HasBanner();
    failing.adapter->HasMrecBanner();
    failing.RunSim(1);
    EXPECT_TRUE(failing.adapter->HasBanner());
    EXPECT_FALSE(failing.adapter->HasMrecBanner());
    EXPECT_EQ(failing.manager.bannerLoadedHooks, 1);
    EXPECT_EQ(failing.manager.bannerFailedHooks, 0);
    EXPECT_EQ(failing.manager.mrecLoadedHooks, 0);
    EXPECT_EQ(failing.manager.mrecFailedHooks, 1);
}

// --- full-screen ads and rewards ------------------------------------------------------------

TEST(MaxAdapter, RewardedAdPaysOnceOnTheMainThreadThenReloadsAndBringsTheBannerBack) {
    World w;
    w.StartMax();
    w.RunSim(1);
    const std::thread::id mainThread = std::this_thread::get_id();
    int paid = 0;
    std::thread::id paidOn;
    // Records the thread as well as the count, because the reward event is raised on the
    // simulator's thread and the payment has to move to the main one.
    w.manager.pendingReward = [&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    };
    LogCapture log;
    ASSERT_TRUE(w.adapter->HasRewarded(true));
    w.adapter->ShowRewardedAd();
    // A single call releases the whole show, so its reward, paid and hidden events are all queued
    // before the one frame that handles them.
    w.RunSim(kWatchSeconds);

    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, mainThread);
    EXPECT_EQ(w.manager.showBannerCalls, 1);
    // The reload is asked for in the frame after the simulated time has passed, so it is still
    // unanswered here.
    EXPECT_TRUE(w.IsPending(kRewardedLoad));
    EXPECT_TRUE(log.Contains("{\"Rewarded\":"));
}

TEST(MaxAdapter, RewardedAdClosedEarlyPaysNothing) {
    auto settings = BaseSettings();
    // The simulated player leaves before the end, so the ad closes without earning its reward.
    settings.headless.watchToEnd = false;
    World w(settings);
    w.StartMax();
    w.RunSim(1);
    int paid = 0;
    w.manager.pendingReward = [&] { ++paid; };
    ASSERT_TRUE(w.adapter->HasRewarded(false));
    w.adapter->ShowRewardedAd();
    w.RunSim(kWatchSeconds);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(w.manager.pendingReward);  // still pending for whoever asks next
    EXPECT_EQ(w.manager.showBannerCalls, 1);
    EXPECT_TRUE(w.IsPending(kRewardedLoad));
}

// `placementReport` is the start of the logged report, which carries the kind of ad that was
// shown.
struct InterCase {
    const char* name;
    bool rewardPending;
    const char* placementReport;
};

class MaxInterstitialClose : public ::testing::TestWithParam<InterCase> {};

TEST_P(MaxInterstitialClose, PaysAPendingRewardAndReportsItsKind) {
    const InterCase c = GetParam();
    World w;
    w.StartMax();
    w.RunSim(1);
    int paid = 0;
    // An interstitial has no reward event of its own. When it stands in for a rewarded ad, the
    // close is what pays.
    if (c.rewardPending) w.manager.pendingReward = [&] { ++paid; };
    LogCapture log;
    ASSERT_TRUE(w.adapter->HasInterstitial(true));
    w.adapter->ShowInterstitial();
    w.RunSim(kWatchSeconds);
    EXPECT_EQ(paid, c.rewardPending ? 1 : 0);
    EXPECT_TRUE(log.Contains(c.placementReport));
    EXPECT_EQ(w.manager.showBannerCalls, 1);
    EXPECT_TRUE(w.IsPending(kInterLoad));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MaxInterstitialClose,
                         ::testing::Values(InterCase{"Plain", false, "{\"Interstitial\":"},
                                           InterCase{"StandingInForRewarded", true,
                                                     "{\"RewardedInt\":"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaxAdapter, StartingTwiceKeepsOneSetOfHandlers) {
    World w;
    w.adapter->Initialize();
    w.adapter->Initialize();  // a second run of the ads manager's start-up
    // The first run completes the start and its frame asks for the loads; the second run answers
    // those loads. One longer run would leave them waiting.
    w.RunSim(1);
    w.RunSim(1);
    int paid = 0;
    w.manager.pendingReward = [&] { ++paid; };
    ASSERT_TRUE(w.adapter->HasRewarded(false));
    w.adapter->ShowRewardedAd();
    w.RunSim(kWatchSeconds);
    EXPECT_EQ(paid, 1);
    // This count and the banner one reveal doubled handlers. The payment alone would not, since a
    // second InvokeReward finds the slot empty and `paid` stays 1.
    EXPECT_EQ(w.firebase.impressions.size(), 1u);
    EXPECT_EQ(w.manager.showBannerCalls, 1);
}

TEST(MaxAdapter, ASecondStartAsksMaxNothingMore) {
    World w;
    w.adapter->Initialize();
    w.adapter->Initialize();  // the splash starts the networks once more
    int starts = 0;
    // Compares the whole description and adds 1 for each match. A second start that reached MAX
    // would leave two completions waiting.
    for (const auto& p : w.sims.Manual()->PendingCallbacks())
        starts += p.description == "MAX initialization complete";
    EXPECT_EQ(starts, 1);
}

// The orderings of real SDKs: each watched ad pays once, each impression is reported once.
struct MaxOrderingCase {
    const char* name;
    std::function<void(sdk::sim::AdFormatSettings&)> tune;
};

TEST(MaxAdapter, UnderEveryOrderingAWatchedAdPaysOnceAndEachImpressionIsReportedOnce) {
    const MaxOrderingCase cases[] = {
        {"duplicate events", [](auto& f) { f.faults.duplicateEvents = 1; }},
        {"reward 3 s after the hidden event",
         [](auto& f) { f.faults.rewardAfterClose = 1, f.rewardGap = 3; }},
        {"paid after the hidden event", [](auto& f) { f.faults.paidAfterClose = 1; }},
        {"paid held until the next show", [](auto& f) { f.faults.latePaid = 1; }},
    };
    // A fresh World for each row keeps held events and retry counts from leaking into the next
    // one.
    for (const MaxOrderingCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = BaseSettings();
        c.tune(settings.max.rewarded);
        c.tune(settings.max.interstitial);
        World w(settings);
        w.StartMax();
        w.RunSim(1);
        int paid = 0;
        // Two shows, because a paid event held until the next show can only arrive once there is a
        // next show. It must then count for the first ad and not replace the second one's.
        for (int show = 0; show < 2; ++show) {
            w.manager.pendingReward = [&] { ++paid; };
            ASSERT_TRUE(w.adapter->HasRewarded(true));
            w.adapter->ShowRewardedAd();
            // Twenty steps of a second instead of one of twenty give a frame after each. The close
            // is handled, the reload is asked for and answered, and a reward 3 s later lands in a
            // later frame than the close.
            for (int i = 0; i < 20; ++i) w.RunSim(1);
        }
        ASSERT_TRUE(w.adapter->HasInterstitial(true));
        w.adapter->ShowInterstitial();  // brings in a held paid event, if any
        for (int i = 0; i < 20; ++i) w.RunSim(1);
        EXPECT_EQ(paid, 2);
        // One for each of the three closes, so duplicated hidden events must not add to it.
        EXPECT_EQ(w.manager.showBannerCalls, 3);
        // Two rewarded impressions and the interstitial's (held back under the late-paid fault).
        EXPECT_GE(w.firebase.impressions.size(), 2u);
        EXPECT_LE(w.firebase.impressions.size(), 3u);
        int rewarded = 0;
        // Adds 1 for each rewarded report. The total alone could hide one lost and one doubled
        // report, so the rewarded ones are counted separately.
        for (const auto& i : w.firebase.impressions) rewarded += i.format == "Applovin_Rewarded";
        EXPECT_EQ(rewarded, 2);
    }
}

TEST(MaxAdapter, AShowThatLostItsEventsInTheBackgroundCountsAsHiddenAfterTheReturn) {
    auto settings = BaseSettings();
    settings.max.rewarded.faults.lostOnBackground = 1;
    World w(settings);
    w.StartMax();
    w.RunSim(1);
    int paid = 0;
    w.manager.pendingReward = [&] { ++paid; };
    ASSERT_TRUE(w.adapter->HasRewarded(true));
    w.adapter->ShowRewardedAd();
    w.RunSim(1);
    w.sims.AdMob().NotifyAppState(sdk::admob::AppState::Background);
    w.RunSim(1);
    // Called directly, as the manager here ignores app states. The notice above is for the
    // simulator, which drops the rest of the show's events on it.
    w.adapter->OnAppForeground();
    // Stepping by one frame moves the simulator and the engine together, so the adapter's own wait
    // can run. The first 30 steps make 0.5 s and the next 120 add 2 s: the show must be given up
    // somewhere between the two.
    for (int i = 0; i < 30; ++i) w.RunSim(kFrame);  // half a second: not yet
    EXPECT_EQ(w.manager.showBannerCalls, 0);
    for (int i = 0; i < 120; ++i) w.RunSim(kFrame);
    EXPECT_EQ(paid, 0) << "no reward came";
    EXPECT_EQ(w.manager.showBannerCalls, 1);
    w.RunSim(1);
    EXPECT_TRUE(w.adapter->HasRewarded(false)) << "the next one loaded";
    // Twenty more seconds would bring in any close that was merely late, and a second banner call
    // would show that it was counted again.
    for (int i = 0; i < 20; ++i) w.RunSim(1);
    EXPECT_EQ(w.manager.showBannerCalls, 1) << "the lost show's close never comes";
}

// --- retry ---------------------------------------------------------------------------------

// One full-screen format as the retry tests drive it.
struct FullScreen {
    const char* name;
    std::string load;  // the simulator's description of one of its loads
    bool (AdNetworkAppLovin::*has)(bool);
    void (AdNetworkAppLovin::*show)();
};

// Copies the load description, so it has to stand after the strings it is built from.
const FullScreen kInterstitial{"Interstitial", kInterLoad, &AdNetworkAppLovin::HasInterstitial,
                               &AdNetworkAppLovin::ShowInterstitial};
const FullScreen kRewarded{"Rewarded", kRewardedLoad, &AdNetworkAppLovin::HasRewarded,
                           &AdNetworkAppLovin::ShowRewardedAd};

class MaxRetrySchedule : public ::testing::TestWithParam<FullScreen> {};

TEST_P(MaxRetrySchedule, FailedLoadsRetryAfterDoublingDelaysUpTo64Seconds) {
    const FullScreen& f = GetParam();
    World w;
    // Offline before the start, so the very first load fails and the schedule begins at its first
    // step.
    w.sims.SetOffline(true);
    w.StartMax();
    // The delay doubles from 2 s and stops at 64: the seventh and eighth failures wait 64 s again,
    // not 128 and 256. The search limit of 100 s leaves room for the longest wait.
    for (float expected : {2.f, 4.f, 8.f, 16.f, 32.f, 64.f, 64.f, 64.f}) {
        ASSERT_TRUE(w.Release(f.load));
        w.engine.Tick(kFrame);  // the failure reaches the main thread
        // No new load may follow in the frame that handles the failure, or the measured wait would
        // be 0.
        EXPECT_FALSE(w.IsPending(f.load));
        // Ends with the retry's load waiting, which the next round releases as its failure. Two
        // frames of tolerance absorb the rounding to whole frames.
        EXPECT_NEAR(w.SecondsUntilLoad(f.load), expected, 2 * kFrame) << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MaxRetrySchedule, ::testing::Values(kInterstitial, kRewarded),
                         [](const auto& info) { return std::string(info.param.name); });

struct CounterCase {
    FullScreen format;
    bool readyCheckBeforeShow;
    float nextDelay;
};

// gtest finds these by argument lookup, so they stay in the namespace of the types. With them a
// failing case is named in words instead of being dumped as bytes.
void PrintTo(const FullScreen& f, std::ostream* out) { *out << f.name; }
void PrintTo(const CounterCase& c, std::ostream* out) {
    *out << c.format.name << (c.readyCheckBeforeShow ? " checked" : " unchecked");
}

class MaxRetryCounter : public ::testing::TestWithParam<CounterCase> {};

// Three failures wait 2, 4 and 8 s, and the fourth load succeeds. If the count survives, the next
// failure is the fourth and waits 16 s; if a ready check has cleared it, that failure is the first
// again and waits 2 s.
TEST_P(MaxRetryCounter, SurvivesASuccessUntilAReadyCheck) {
    const CounterCase c = GetParam();
    const FullScreen& f = c.format;
    World w;
    w.sims.SetOffline(true);
    w.StartMax();
    for (int failure = 1; failure <= 3; ++failure) {
        ASSERT_TRUE(w.Release(f.load));
        w.engine.Tick(kFrame);
        // A load answers as the network was when it was asked for.
        if (failure == 3) w.sims.SetOffline(false);
        // Only the waiting matters here, so the result is dropped. In the third round the retry
        // goes out with the network back, which is why it fills.
        w.SecondsUntilLoad(f.load);
    }
    ASSERT_TRUE(w.Release(f.load));  // the fourth load brings an ad
    w.engine.Tick(kFrame);
    if (c.readyCheckBeforeShow) {
        // More than a question: finding an ad ready is what clears the failure count.
        EXPECT_TRUE((w.adapter->*f.has)(false));
    }
    (w.adapter->*f.show)();
    // Turned off before the ad closes, because the close asks for the next load and that one has
    // to fail.
    w.sims.SetOffline(true);
    w.RunSim(kWatchSeconds);  // shown and closed: the next load starts, and fails
    ASSERT_TRUE(w.Release(f.load));
    w.engine.Tick(kFrame);
    EXPECT_NEAR(w.SecondsUntilLoad(f.load), c.nextDelay, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Checks, MaxRetryCounter,
                         ::testing::Values(CounterCase{kInterstitial, false, 16.f},
                                           CounterCase{kInterstitial, true, 2.f},
                                           CounterCase{kRewarded, false, 16.f},
                                           CounterCase{kRewarded, true, 2.f}),
                         [](const auto& info) {
                             // gtest allows just letters, digits and underscores in these names,
                             // so the words are joined without the space that the printed form
                             // has.
                             return std::string(info.param.format.name) +
                                    (info.param.readyCheckBeforeShow ? "ReadyCheck"
                                                                     : "NoReadyCheck");
                         });

TEST(MaxAdapter, RewardedRequestWhileARetryWaitsLoadsAtOnce) {
    World w;
    w.sims.SetOffline(true);
    w.StartMax();
    ASSERT_TRUE(w.Release(kRewardedLoad));
    w.engine.Tick(kFrame);
    // The retry is a delayed call known by its method name, so the text has to match the adapter's
    // method exactly.
    ASSERT_TRUE(w.adapter->IsInvoking("RequestRewardedAd"));
    // False, because the load it asks for has just begun. The point is that it starts now and does
    // not wait for the retry.
    EXPECT_FALSE(w.adapter->HasRewarded(true));
    EXPECT_TRUE(w.IsPending(kRewardedLoad));
    EXPECT_TRUE(w.adapter->IsInvoking("RequestRewardedAd"));  // the retry still comes
}

// --- revenue -------------------------------------------------------------------------------

struct RevenueCase {
    const char* name;
    // Shows one format, while the test has all four loaded beforehand. A report from an ad that
    // was merely loaded would raise the count above 1.
    std::function<void(AdNetworkAppLovin&)> show;
    const char* format;
    std::string unit;
    const char* placementKey;
    const char* placementValue;
};

class MaxRevenue : public ::testing::TestWithParam<RevenueCase> {};

TEST_P(MaxRevenue, EachPaidImpressionIsReportedOnceWithItsFormat) {
    const RevenueCase& c = GetParam();
    World w;
    // Written in mixed case, while the report must carry "level_end": the placement is lowercased
    // on the way out.
    AnalyticsManager::PlacementName() = "Level_End";
    w.StartMax();
    w.adapter->HasBanner();
    w.adapter->HasMrecBanner();
    w.RunSim(1);
    ASSERT_TRUE(w.adapter->HasBanner() && w.adapter->HasMrecBanner());
    ASSERT_TRUE(w.adapter->HasInterstitial(false) && w.adapter->HasRewarded(false));
    c.show(*w.adapter);
    w.RunSim(kWatchSeconds);

    ASSERT_EQ(w.firebase.impressions.size(), 1u);
    const auto& report = w.firebase.impressions[0];
    EXPECT_EQ(report.format, c.format);
    // Compares the end of the reported name with the unit id, so the prefix in front of it is left
    // open.
    EXPECT_EQ(report.unitName.substr(report.unitName.size() - c.unit.size()), c.unit);
    EXPECT_EQ(report.placementKey, c.placementKey);
    EXPECT_EQ(report.placementValue, c.placementValue);
}

// The MREC reports under the banner's format and is told apart by its unit. Both views carry the
// fixed "no_placement" pair, while the full-screen formats carry the current placement.
INSTANTIATE_TEST_SUITE_P(
    Formats, MaxRevenue,
    ::testing::Values(RevenueCase{"Banner", [](AdNetworkAppLovin& a) { a.ShowBanner(); },
                                  "Applovin_Banner", kBannerUnit, "no_placement", "nothing"},
                      RevenueCase{"Mrec", [](AdNetworkAppLovin& a) { a.ShowMrecBanner(); },
                                  "Applovin_Banner", kMrecUnit, "no_placement", "nothing"},
                      RevenueCase{"Interstitial",
                                  [](AdNetworkAppLovin& a) { a.ShowInterstitial(); },
                                  "Applovin_Interstitial", kInterUnit, "ad_placement", "level_end"},
                      RevenueCase{"Rewarded", [](AdNetworkAppLovin& a) { a.ShowRewardedAd(); },
                                  "Applovin_Rewarded", kRewardedUnit, "ad_placement", "level_end"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- threads and teardown ------------------------------------------------------------------

TEST(MaxAdapter, EventsOfARemovedAdapterFindNothingToTouch) {
    World w;
    w.StartMax();
    w.adapter->HasBanner();
    w.sims.SetOffline(true);
    // Answers raised on SDK threads and queued, then the adapter goes before they run.
    w.OnSdkThread([&] { w.sims.Manual()->RunFor(1); });
    // The answers are already queued, so removing the subscriptions is not enough: the queued work
    // itself has to notice that its adapter is gone.
    w.engine.Destroy(*w.adapter);
    w.engine.Tick(kFrame);
    w.engine.Tick(kFrame);
    EXPECT_EQ(w.manager.bannerFailedHooks, 0);
    // Removal drops the ad event handlers too, unlike disabling, which gives up the initialized
    // one and keeps the views' events coming.
    EXPECT_EQ(w.sims.Max().Rewarded.OnAdReceivedRewardEvent.HandlerCount(), 0u);
    EXPECT_EQ(w.sims.Max().Banner.OnAdLoadedEvent.HandlerCount(), 0u);
    EXPECT_EQ(w.sims.Max().OnSdkInitializedEvent.HandlerCount(), 0u);
}

}  // namespace
}  // namespace lh
