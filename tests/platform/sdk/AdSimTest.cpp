// The simulated ad service as the two ad SDKs show it: threads, latency and fill, expiry,
// faults, banner impressions, the manual mode, offline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "SimTestSupport.hpp"
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/Simulators.hpp"

namespace lh::sdk::sim {
namespace {

using test::EventLog;
using test::TempDir;
using test::WaitUntil;

// Drives the simulated AdMob and MAX services through load, show, refresh and teardown, and checks
// which events come, in what order, when and on which thread. Most tests fill in SimSettings,
// build the simulators on a manual clock, start loads and then move that clock, so a simulated
// minute costs no real waiting. Callbacks are turned into short strings in a shared event log,
// which is compared with a whole expected list where the order is fixed. The threading and
// teardown tests make their own real-time simulators instead and wait on the log. Settings must be
// complete before the simulators are built, and MAX must be started before its loads can fill.
const admob::AdRequest kRequest{{{"npa", "0"}}};

// Logs every event of an AdMob full-screen ad as "<prefix> <event>".
void Watch(admob::FullScreenAd& ad, EventLog& log, const std::string& prefix) {
    // The prefix is captured by value, since the argument is gone when an event fires, but the log
    // by reference, so it must outlive the ad's events. An ad exists only after its load, so Watch
    // never logs a "loaded" line.
    ad.OnAdFullScreenContentOpened.Subscribe([&log, prefix] { log.Add(prefix + " opened"); });
    ad.OnAdImpressionRecorded.Subscribe([&log, prefix] { log.Add(prefix + " impression"); });
    // The text carries micros and currency, so a 2500 micros ad in euros logs "admob paid 2500
    // EUR" and the expected lists check both settings.
    ad.OnAdPaid.Subscribe([&log, prefix](const admob::AdValue& v) {
        log.Add(prefix + " paid " + std::to_string(v.valueMicros) + " " + v.currencyCode);
    });
    ad.OnAdFullScreenContentClosed.Subscribe([&log, prefix] { log.Add(prefix + " closed"); });
    ad.OnAdFullScreenContentFailed.Subscribe([&log, prefix](const admob::AdError& e) {
        log.Add(prefix + " failed " + std::to_string(e.code));
    });
}

// Logs every global MAX full-screen event as "<kind> <event> <unit>".
template <class Callbacks>
void WatchMax(Callbacks& c, EventLog& log, const std::string& kind) {
    // MAX raises its events per format with the ad unit as first argument, so one subscription
    // covers all units and the unit goes at the end of the line. There is no impression line here,
    // which makes the MAX lists shorter than the AdMob ones for the same show.
    c.OnAdLoadedEvent.Subscribe(
        [&log, kind](const std::string& u, const max::AdInfo&) { log.Add(kind + " loaded " + u); });
    c.OnAdLoadFailedEvent.Subscribe([&log, kind](const std::string& u, const max::ErrorInfo& e) {
        log.Add(kind + " loadFailed " + u + " " + std::to_string(static_cast<int>(e.code)));
    });
    c.OnAdDisplayedEvent.Subscribe([&log, kind](const std::string& u, const max::AdInfo&) {
        log.Add(kind + " displayed " + u);
    });
    c.OnAdDisplayFailedEvent.Subscribe(
        [&log, kind](const std::string& u, const max::ErrorInfo& e, const max::AdInfo&) {
            log.Add(kind + " displayFailed " + u + " " + std::to_string(static_cast<int>(e.code)));
        });
    c.OnAdHiddenEvent.Subscribe(
        [&log, kind](const std::string& u, const max::AdInfo&) { log.Add(kind + " hidden " + u); });
    c.OnAdRevenuePaidEvent.Subscribe(
        [&log, kind](const std::string& u, const max::AdInfo&) { log.Add(kind + " paid " + u); });
    // With `if constexpr` the reward subscription is compiled only for the rewarded callbacks, so
    // the template can also be used with the interstitial ones.
    if constexpr (std::is_same_v<Callbacks, max::RewardedCallbacks>) {
        c.OnAdReceivedRewardEvent.Subscribe(
            [&log, kind](const std::string& u, const max::Reward&, const max::AdInfo&) {
                log.Add(kind + " reward " + u);
            });
    }
}

// Shared fixture. Build must run first in a test: until then m_sims is null, and Clock, AdMob and
// Max dereference it. Tests that make local simulators leave m_sims empty and use only the
// directory and the log.
class AdSimTest : public ::testing::Test {
protected:
    // Manual simulators; the tests release every callback themselves.
    void Build(const SimSettings& settings = {}) {
        // The final `true` asks for the manual clock that Clock() returns. The banner presenter is
        // handed over by pointer, which lets tests inspect the visible views, and calling Build
        // again replaces the earlier simulators.
        m_sims = std::make_unique<Simulators>(settings, m_dir.Path(),
                                              SimPresenters{nullptr, &m_banners, nullptr}, true);
    }
    // Valid only for simulators built in manual mode, as Build does; the pointer is dereferenced
    // without a check.
    ManualScheduler& Clock() { return *m_sims->Manual(); }
    AdMobSim& AdMob() { return m_sims->AdMob(); }
    MaxSim& Max() { return m_sims->Max(); }

    // The key has to be set before InitializeSdk, or the start is reported as failed. The start is
    // itself a callback, so the clock runs one second to deliver it. Tests that work with absolute
    // times must count that second.
    void StartMax() {
        Max().SetSdkKey("sdk-key");
        Max().InitializeSdk();
        Clock().RunFor(1);
    }

    // Turns a callback load into a plain return value. `load` receives the callback to pass on,
    // the clock then runs one second to release the answer, and the ad is returned, or null if the
    // load failed. The callback writes to a local by reference, so the configured latency plus
    // jitter has to fit in that second.
    template <class Ad, class Load>
    std::shared_ptr<Ad> LoadAdMob(Load load, std::optional<admob::AdError>* error = nullptr) {
        std::shared_ptr<Ad> loaded;
        load([&](std::shared_ptr<Ad> ad, std::optional<admob::AdError> e) {
            loaded = std::move(ad);
            // A null `error` means the caller does not care why a load failed. On a fill the empty
            // optional is copied, which clears an error from an earlier call.
            if (error) *error = e;
        });
        Clock().RunFor(1);
        return loaded;
    }

    std::shared_ptr<admob::InterstitialAd> LoadInterstitial(
        std::optional<admob::AdError>* error = nullptr) {
        // The callback's type is a lambda made inside LoadAdMob, so it can only be taken as
        // `auto`. The ad type cannot be deduced from it and is named explicitly.
        return LoadAdMob<admob::InterstitialAd>(
            [&](auto cb) { AdMob().LoadInterstitial("inter", kRequest, cb); }, error);
    }
    std::shared_ptr<admob::RewardedAd> LoadRewarded() {
        return LoadAdMob<admob::RewardedAd>(
            [&](auto cb) { AdMob().LoadRewarded("rewarded", kRequest, cb); });
    }

    TempDir m_dir;
    EventLog m_log;
    HeadlessBannerPresenter m_banners;
    // Declared last, so destroyed first: the simulators go while the directory, the log and the
    // banner presenter they use still exist. Keep this order when adding members.
    std::unique_ptr<Simulators> m_sims;
};

// Full-screen AdMob loads answer through their callback and are counted; views and MAX units
// answer through events and are looked up in the log. The order is left open, as only the
// one-second limit matters.
TEST_F(AdSimTest, DefaultSettingsFillEveryFormatOfBothNetworksWithinOneSecond) {
    Build();
    StartMax();
    WatchMax(Max().Interstitial, m_log, "maxInter");
    WatchMax(Max().Rewarded, m_log, "maxRewarded");
    Max().Banner.OnAdLoadedEvent.Subscribe(
        [&](const std::string& u, const max::AdInfo&) { m_log.Add("maxView loaded " + u); });
    auto banner = AdMob().CreateBannerView("banner", AdMob().AnchoredAdaptiveBannerSize(320),
                                           admob::AdPosition::Bottom);
    auto mrec = AdMob().CreateBannerView("mrec", admob::AdSize::MediumRectangle(),
                                         admob::AdPosition::BottomLeft);
    banner->OnBannerAdLoaded.Subscribe([&] { m_log.Add("admob banner loaded"); });
    mrec->OnBannerAdLoaded.Subscribe([&] { m_log.Add("admob mrec loaded"); });
    int filled = 0;
    // The generic lambda serves three callbacks with different ad types. A failed load passes a
    // null ad and adds 0, so a total of 3 means that interstitial, rewarded and app open were all
    // filled.
    auto count = [&filled](auto ad, std::optional<admob::AdError>) { filled += ad != nullptr; };

    banner->LoadAd(kRequest);
    mrec->LoadAd(kRequest);
    AdMob().LoadInterstitial("i", kRequest, count);
    AdMob().LoadRewarded("r", kRequest, count);
    AdMob().LoadAppOpen("o", ScreenOrientation::LandscapeLeft, kRequest, count);
    // Creating a MAX banner also starts its load, while the AdMob views above need an explicit
    // LoadAd.
    Max().CreateBanner("mb", max::BannerPosition::BottomCenter);
    Max().CreateBanner("mm", max::BannerPosition::BottomCenter);
    Max().LoadInterstitial("mi");
    Max().LoadRewardedAd("mr");
    // The loads were all issued at the same clock time, so this single second is the limit for
    // each of them.
    Clock().RunFor(1.0);

    EXPECT_EQ(filled, 3);
    for (const char* event : {"admob banner loaded", "admob mrec loaded", "maxView loaded mb",
                              "maxView loaded mm", "maxInter loaded mi", "maxRewarded loaded mr"}) {
        EXPECT_TRUE(m_log.Has(event)) << event;
    }
}

// One network with the fill rate and latency to set on its interstitials. Latency is in seconds
// with jitter on either side: 0.8 and 0.2 allow answers from 0.6 to 1.0 s.
struct FillCase {
    SimNetwork network;
    double fillRate;
    double latency;
    double jitter;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a failed case in place of its raw bytes.
void PrintTo(const FillCase& c, std::ostream* out) {
    *out << SimNetworkName(c.network) << " fill " << c.fillRate << " latency " << c.latency << "+-"
         << c.jitter;
}

class FillRateTest : public AdSimTest, public ::testing::WithParamInterface<FillCase> {};

// Checks the latency from the due times of the queued answers before any has run, then runs them
// and checks the fill rate. Reading the queue gives exact times, which counting callbacks while
// the clock moves would not.
TEST_P(FillRateTest, FillRateAndLatencyAreHonouredOverManyLoads) {
    constexpr int kLoads = 1000;
    const FillCase c = GetParam();
    SimSettings settings;
    settings.seed = 42;
    // A reference into `settings`, so the three assignments below change what Build receives. A
    // copy would leave the defaults in force.
    AdFormatSettings& f =
        c.network == SimNetwork::AdMob ? settings.admob.interstitial : settings.max.interstitial;
    f.fillRate = c.fillRate;
    f.loadLatency = c.latency;
    f.loadJitter = c.jitter;
    Build(settings);
    if (c.network == SimNetwork::Max) StartMax();
    std::atomic<int> filled{0};
    std::atomic<int> answered{0};
    // Subscribed for both networks; in an AdMob case no MAX load is made, so these handlers stay
    // silent and the counters hold AdMob answers only.
    Max().Interstitial.OnAdLoadedEvent.Subscribe([&](const std::string&, const max::AdInfo&) {
        ++filled;
        ++answered;
    });
    Max().Interstitial.OnAdLoadFailedEvent.Subscribe(
        [&](const std::string&, const max::ErrorInfo&) { ++answered; });

    // Taken after StartMax, which moves the clock by one second in the MAX case, so latencies are
    // measured from the moment of the loads.
    const double start = Clock().Now();
    for (int i = 0; i < kLoads; ++i) {
        const std::string unit = "unit-" + std::to_string(i);  // MAX keeps one ad per unit
        if (c.network == SimNetwork::AdMob) {
            AdMob().LoadInterstitial(unit, kRequest, [&](auto ad, auto) {
                if (ad) ++filled;
                ++answered;
            });
        } else {
            Max().LoadInterstitial(unit);
        }
    }
    // The clock has not moved since the loads, so the queue must hold exactly one answer for each.
    // The ASSERT also guards the mean below, which divides by kLoads.
    const auto pending = Clock().PendingCallbacks();
    ASSERT_EQ(pending.size(), static_cast<std::size_t>(kLoads));
    // The mean is checked too, since range checks alone would accept answers bunched at one end.
    // An even spread over plus or minus j has a standard deviation of j/√3, so jitter 0.2 over
    // 1000 loads allows 4 × 0.2 / √3000, about 0.015 s.
    double sum = 0;
    for (const auto& p : pending) {
        const double latency = p.due - start;
        // The 1e-9 absorbs rounding from adding the latency to the clock and subtracting it again.
        EXPECT_GE(latency, c.latency - c.jitter - 1e-9);
        EXPECT_LE(latency, c.latency + c.jitter + 1e-9);
        sum += latency;
    }
    // Seeded, so deterministic; the bounds are also four standard deviations wide.
    EXPECT_NEAR(sum / kLoads, c.latency, 4 * c.jitter / std::sqrt(3.0 * kLoads) + 1e-9);
    // Runs up to the latest time an answer may be due, so one still missing afterwards was lost
    // rather than late.
    Clock().RunFor(c.latency + c.jitter);
    EXPECT_EQ(answered.load(), kLoads);
    // The tolerance is four standard deviations of a binomial share. For fill rate 0.3 it is 4 ×
    // √(0.21 / 1000), about 0.058, so 243 to 357 fills pass. For fill rate 1.0 it is 0, and each
    // load must be filled.
    EXPECT_NEAR(static_cast<double>(filled) / kLoads, c.fillRate,
                4 * std::sqrt(c.fillRate * (1 - c.fillRate) / kLoads));
}

// The last case has no jitter and a fill rate of 1, which shrinks both tolerances to rounding or
// nothing, so it checks exact behaviour rather than statistics.
INSTANTIATE_TEST_SUITE_P(BothNetworks, FillRateTest,
                         ::testing::Values(FillCase{SimNetwork::AdMob, 0.3, 0.8, 0.2},
                                           FillCase{SimNetwork::Max, 0.75, 0.5, 0.4},
                                           FillCase{SimNetwork::AdMob, 1.0, 0.25, 0.0}));

// Touches AdMob, MAX, consent, Firebase and GameAnalytics in real time, then compares the thread
// of each logged event with the test's own thread.
TEST_F(AdSimTest, CallbacksArriveOnSimulatorThreadsNeverOnTheMainThread) {
    SimSettings settings;
    settings.timeScale = 0.01;  // a simulated second lasts 10 ms
    // Built without the manual flag, so callbacks arrive by themselves on simulator threads.
    // Clock() is of no use here, and the test has to wait on the log.
    auto sims = std::make_unique<Simulators>(settings, m_dir.Path());
    const auto mainThread = std::this_thread::get_id();
    EventLog& log = m_log;

    sims->AdMob().Initialize([&](const admob::InitializationStatus&) { log.Add("admob init"); });
    sims->AdMob().AppStateChanged.Subscribe([&](admob::AppState) { log.Add("app state"); });
    sims->AdMob().NotifyAppState(admob::AppState::Foreground);
    // The ad pointer is written by a callback on a simulator thread and read by the test thread,
    // so both sides take this lock.
    std::mutex adMutex;
    std::shared_ptr<admob::RewardedAd> rewarded;
    sims->AdMob().LoadRewarded("r", kRequest, [&](std::shared_ptr<admob::RewardedAd> ad, auto) {
        log.Add("admob loaded");
        std::lock_guard lock(adMutex);
        rewarded = std::move(ad);
    });
    auto banner =
        sims->AdMob().CreateBannerView("b", admob::AdSize{320, 50}, admob::AdPosition::Top);
    banner->OnBannerAdLoaded.Subscribe([&] { log.Add("banner loaded"); });
    banner->OnAdPaid.Subscribe([&](const admob::AdValue&) { log.Add("banner paid"); });
    banner->LoadAd(kRequest);

    WatchMax(sims->Max().Interstitial, log, "maxInter");
    sims->Max().OnSdkInitializedEvent.Subscribe(
        [&](const max::SdkConfiguration&) { log.Add("max init"); });
    sims->Max().SetSdkKey("key");
    sims->Max().InitializeSdk();

    sims->Ump().Update({}, [&](std::optional<ump::FormError>) { log.Add("consent updated"); });
    sims->Firebase().CheckAndFixDependenciesAsync(
        [&](firebase::DependencyStatus) { log.Add("firebase checked"); });
    sims->GameAnalytics().OnRemoteConfigsUpdatedEvent.Subscribe([&] { log.Add("remote configs"); });
    sims->GameAnalytics().Initialize();

    ASSERT_TRUE(WaitUntil(
        [&] { return log.Has("admob loaded") && log.Has("max init") && log.Has("banner paid"); }));
    {
        std::lock_guard lock(adMutex);
        ASSERT_TRUE(rewarded);
        Watch(*rewarded, log, "admob");
        rewarded->Show([&](const admob::Reward&) { log.Add("admob reward"); });
    }
    sims->Max().LoadInterstitial("mi");
    ASSERT_TRUE(WaitUntil([&] { return log.Has("maxInter loaded mi"); }));
    // Only one full-screen ad can be up at a time, across both networks. Showing the MAX ad before
    // the AdMob one has closed would log a failed display, and "maxInter hidden mi" would never
    // come.
    ASSERT_TRUE(WaitUntil([&] { return log.Has("admob closed"); }));
    sims->Max().ShowInterstitial("mi");
    ASSERT_TRUE(WaitUntil([&] {
        return log.Has("maxInter hidden mi") && log.Has("consent updated") &&
               log.Has("firebase checked") && log.Has("remote configs") && log.Has("app state") &&
               log.Has("admob init");
    }));
    // Destroying the simulators first ends the callbacks, so the thread list and the event list
    // read below have the same length and match index by index.
    sims.reset();

    EXPECT_TRUE(log.Has("admob reward"));
    EXPECT_TRUE(log.Has("maxInter paid mi"));
    const auto threads = log.Threads();
    const auto events = log.Events();
    for (std::size_t i = 0; i < threads.size(); ++i) EXPECT_NE(threads[i], mainThread) << events[i];
}

// Leaves callbacks pending on several services, destroys the simulators, and then uses an ad and a
// view that outlive them. The counter must stay at 0 throughout.
TEST_F(AdSimTest, NoCallbackRunsAfterTheSimulatorsAreDestroyedEvenForAdsTheKitStillHolds) {
    SimSettings settings;
    settings.timeScale =
        0.5;  // every latency but the interstitial's is 100 ms of real time or more
    // At half time scale this is 5 ms of real time, so the interstitial arrives quickly while the
    // later loads are still far from due.
    settings.admob.interstitial.loadLatency = 0.01;
    settings.admob.interstitial.loadJitter = 0;
    auto sims = std::make_unique<Simulators>(settings, m_dir.Path());
    // Atomic because a callback that did run would count on a simulator thread while the test
    // thread reads.
    std::atomic<int> calls{0};
    std::mutex adMutex;
    std::shared_ptr<admob::InterstitialAd> held;
    sims->AdMob().LoadInterstitial("i", kRequest,
                                   [&](std::shared_ptr<admob::InterstitialAd> ad, auto) {
                                       std::lock_guard lock(adMutex);
                                       held = std::move(ad);
                                   });
    // The ad must be in hand before the pending calls below are started, because its arrival is
    // the one callback this test wants.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(adMutex);
        return held != nullptr;
    }));
    auto banner =
        sims->AdMob().CreateBannerView("b", admob::AdSize{320, 50}, admob::AdPosition::Top);
    // From here on each handler only counts. A count before the reset would fail the test as well,
    // so the calls up to the reset must take less real time than the shortest latency, 100 ms.
    banner->OnBannerAdLoaded.Subscribe([&] { ++calls; });
    held->OnAdFullScreenContentOpened.Subscribe([&] { ++calls; });
    held->OnAdFullScreenContentFailed.Subscribe([&](const admob::AdError&) { ++calls; });
    banner->LoadAd(kRequest);
    sims->AdMob().LoadRewarded("r", kRequest, [&](auto, auto) { ++calls; });
    sims->Max().SetSdkKey("key");
    sims->Max().OnSdkInitializedEvent.Subscribe([&](const max::SdkConfiguration&) { ++calls; });
    sims->Max().InitializeSdk();
    sims->Ump().Update({}, [&](auto) { ++calls; });
    sims->Firebase().CheckAndFixDependenciesAsync([&](auto) { ++calls; });
    sims.reset();

    std::this_thread::sleep_for(
        std::chrono::milliseconds(450));  // past the longest latency, 350 ms
    // The shared pointer keeps the ad alive without its service, and it must then say that it
    // cannot show.
    EXPECT_FALSE(held->CanShowAd());
    // Neither call may raise an event now, not even the failed event subscribed above. The short
    // sleep gives a stray callback time to show up in the count.
    held->Show();
    banner->Destroy();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), 0);
}

// Both ads live 10 s from arrival and arrive one second apart, so the checks can catch the moment
// when one has expired and the other has not.
TEST_F(AdSimTest, AdsExpireAndThenCannotShow) {
    SimSettings settings;
    for (AdFormatSettings* f : {&settings.admob.interstitial, &settings.max.rewarded}) {
        f->expiry = 10;
        f->loadLatency = 0.5;
        f->loadJitter = 0;
    }
    Build(settings);
    StartMax();
    WatchMax(Max().Rewarded, m_log, "maxRewarded");

    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    Watch(*ad, m_log, "admob");
    Max().LoadRewardedAd("mr");
    Clock().RunFor(1);
    // Clock 3: the AdMob ad arrived at 1.5 and the MAX ad at 2.5; each lasts 10 s.
    ASSERT_TRUE(Max().IsRewardedAdReady("mr"));
    EXPECT_TRUE(ad->CanShowAd());
    // The clock goes from 3 to 11.4, which makes the AdMob ad 9.9 s old. The next 0.2 s brings it
    // to 10.1 s and past its limit, while the MAX ad is at 9.1 s.
    Clock().Advance(8.4);
    EXPECT_TRUE(ad->CanShowAd());
    Clock().Advance(0.2);
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_TRUE(Max().IsRewardedAdReady("mr"));
    // The clock is now 12.6 and the MAX ad, which arrived at 2.5, is 10.1 s old.
    Clock().Advance(1.0);
    EXPECT_FALSE(Max().IsRewardedAdReady("mr"));

    // Showing an expired ad is answered with a failure event. The exact list below also proves
    // that nothing was opened, paid or closed.
    ad->Show();
    Max().ShowRewardedAd("mr");
    Clock().RunFor(1);
    EXPECT_EQ(
        m_log.Events(),
        (std::vector<std::string>{
            "maxRewarded loaded mr",
            "admob failed " + std::to_string(static_cast<int>(admob::ShowErrorCode::AdNotReady)),
            "maxRewarded displayFailed mr " +
                std::to_string(static_cast<int>(max::ErrorCode::FullscreenAdNotReady))}));
}

// One load fault applied to both networks, with the answer expected from each. The two error codes
// and the recorded result are either all set or all absent, because the test decides by admobError
// alone and then dereferences maxError.
struct LoadFaultCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A plain function pointer is enough as the lambdas capture nothing. The same function is run
    // on the AdMob and the MAX settings.
    void (*configure)(AdFormatSettings&);
    std::optional<admob::LoadErrorCode> admobError;  // none: the load never answers
    std::optional<max::ErrorCode> maxError;
    const char* recordedResult;  // in the load records; null: no answer is recorded
};

void PrintTo(const LoadFaultCase& c, std::ostream* out) { *out << c.name; }

class LoadFaultTest : public AdSimTest, public ::testing::WithParamInterface<LoadFaultCase> {};

// Loads one interstitial on each network under the same fault, then checks the callback, the MAX
// event and the records on disk.
TEST_P(LoadFaultTest, LoadFaultsAnswerAsConfigured) {
    const LoadFaultCase c = GetParam();
    SimSettings settings;
    c.configure(settings.admob.interstitial);
    c.configure(settings.max.interstitial);
    Build(settings);
    StartMax();
    WatchMax(Max().Interstitial, m_log, "maxInter");
    std::optional<admob::AdError> error;
    bool answered = false;
    AdMob().LoadInterstitial("inter", kRequest, [&](auto ad, std::optional<admob::AdError> e) {
        answered = true;
        EXPECT_FALSE(ad);
        error = e;
    });
    Max().LoadInterstitial("mi");
    // The start of MAX has already been delivered by StartMax, so an empty queue means that
    // neither load scheduled an answer.
    if (!c.admobError) {
        EXPECT_EQ(Clock().PendingCount(), 0u)
            << "a load that never answers leaves nothing to release";
    }
    // Far beyond the load latency, so a silent load is shown to stay silent and a failing one to
    // answer only once.
    Clock().RunFor(120);

    EXPECT_EQ(answered, c.admobError.has_value());
    if (c.admobError) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, static_cast<int>(*c.admobError));
        EXPECT_FALSE(error->message.empty());
        EXPECT_EQ(m_log.Events(),
                  std::vector<std::string>{"maxInter loadFailed mi " +
                                           std::to_string(static_cast<int>(*c.maxError))});
    } else {
        EXPECT_TRUE(m_log.Events().empty());
    }

    // Each load is a request record, and an answer with its result when it answered.
    std::vector<std::string> records;
    // Read while the simulators are still alive, so records must reach the file as they are made.
    // A missing key reads as an empty string, which is why the expected request lines end in a
    // space where the result would be.
    for (const auto& r : test::ReadJsonl(m_dir.Path() / AdService::kLoadRecordsFile))
        records.push_back(r.value("network", "") + " " + r.value("type", "") + " " +
                          r.value("adUnitId", "") + " " + r.value("result", ""));
    // Both loads are issued before the clock runs, so the two requests come before either answer.
    std::vector<std::string> expected{"admob request inter ", "max request mi "};
    if (c.recordedResult) {
        expected.push_back("admob answer inter " + std::string(c.recordedResult));
        expected.push_back("max answer mi " + std::string(c.recordedResult));
    }
    EXPECT_EQ(records, expected);
}

// Loads an interstitial to its end and then a banner, so the file must hold request, answer,
// request, answer, in that order.
TEST_F(AdSimTest, LoadRecordsHoldEveryRequestAndFillWithTheirClockAndKind) {
    Build();
    // Moves the clock off zero first, so that the 2.5 check below can tell a real SDK clock value
    // from an unset one.
    Clock().RunFor(2.5);
    LoadInterstitial();
    auto banner =
        AdMob().CreateBannerView("b", admob::AdSize{320, 50}, admob::AdPosition::Bottom);
    banner->LoadAd(kRequest);
    Clock().RunFor(1);

    const auto records = test::ReadJsonl(m_dir.Path() / AdService::kLoadRecordsFile);
    ASSERT_EQ(records.size(), 4u);
    for (const auto& r : records) {
        EXPECT_EQ(r["network"], "admob");
        EXPECT_FALSE(r["time"].get<std::string>().empty());
        EXPECT_GE(r["clock"].get<double>(), 2.5) << "seconds on the SDK clock";
    }
    EXPECT_EQ(records[0]["type"], "request");
    EXPECT_EQ(records[0]["format"], "interstitial");
    EXPECT_EQ(records[0]["view"], false);
    EXPECT_EQ(records[1]["type"], "answer");
    EXPECT_EQ(records[1]["result"], "filled");
    EXPECT_EQ(records[1]["networkName"], "AdMob");
    EXPECT_GT(records[1]["clock"].get<double>(), records[0]["clock"].get<double>())
        << "the answer is stamped when it comes, after the load latency";
    EXPECT_EQ(records[2]["type"], "request");
    EXPECT_EQ(records[2]["format"], "banner");
    EXPECT_EQ(records[2]["view"], true);
    EXPECT_EQ(records[3]["result"], "filled");
}

// The networks use different codes for the same fault, but the records give both the same result
// text, so a single recordedResult serves the two. The neverAnswer case expects no code and no
// answer record.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoadFaultTest,
    ::testing::Values(LoadFaultCase{"noFill", [](AdFormatSettings& f) { f.fillRate = 0; },
                                    admob::LoadErrorCode::NoFill, max::ErrorCode::NoFill,
                                    "no_fill"},
                      LoadFaultCase{"error", [](AdFormatSettings& f) { f.faults.loadError = 1; },
                                    admob::LoadErrorCode::InternalError,
                                    max::ErrorCode::AdLoadFailed, "internal_error"},
                      LoadFaultCase{"neverAnswer",
                                    [](AdFormatSettings& f) { f.faults.neverAnswer = 1; },
                                    std::nullopt, std::nullopt, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The ads load normally and only the show fails, so each network must report one failure with no
// opened, paid or closed event around it.
TEST_F(AdSimTest, ShowFailureFaultReportsAFailedShowAndNothingElse) {
    SimSettings settings;
    settings.admob.interstitial.faults.showFailure = 1;
    settings.max.interstitial.faults.showFailure = 1;
    Build(settings);
    StartMax();
    WatchMax(Max().Interstitial, m_log, "maxInter");
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    Watch(*ad, m_log, "admob");
    Max().LoadInterstitial("mi");
    Clock().RunFor(1);
    // Drops the MAX loaded line so that the exact list below holds only what the shows caused.
    m_log.Clear();

    ad->Show();
    Max().ShowInterstitial("mi");
    // Long enough for a whole show to have run, which proves that no other event trails the
    // failure.
    Clock().RunFor(60);
    EXPECT_EQ(
        m_log.Events(),
        (std::vector<std::string>{
            "admob failed " + std::to_string(static_cast<int>(admob::ShowErrorCode::InternalError)),
            "maxInter displayFailed mi " +
                std::to_string(static_cast<int>(max::ErrorCode::Unspecified))}));
}

// One way a rewarded show can unfold, with the complete event list expected from each network. A
// missing, extra or swapped event fails the case.
struct RewardOrderCase {
    const char* name;
    double rewardAfterClose;
    bool watchToEnd;
    std::vector<std::string> admobEvents;
    std::vector<std::string> maxEvents;
    // Applied to both networks on top of rewardAfterClose. The null default lets simple cases
    // leave it out, so it is tested before it is called.
    std::function<void(AdFaults&)> faults = nullptr;  // more faults of both rewarded formats
};

void PrintTo(const RewardOrderCase& c, std::ostream* out) { *out << c.name; }

class RewardOrderTest : public AdSimTest, public ::testing::WithParamInterface<RewardOrderCase> {};

// Loads a rewarded ad on each network and shows them one after the other, comparing each show's
// events separately.
TEST_P(RewardOrderTest, RewardedShowsUnfoldInOrder) {
    const RewardOrderCase c = GetParam();
    SimSettings settings;
    // Values chosen for this test, so "paid 2500 EUR" proves that amount and currency come from
    // the settings.
    settings.admob.currencyCode = "EUR";
    settings.admob.rewarded.paidMicros = 2500;
    settings.admob.rewarded.faults.rewardAfterClose = c.rewardAfterClose;
    settings.max.rewarded.faults.rewardAfterClose = c.rewardAfterClose;
    settings.headless.watchToEnd = c.watchToEnd;
    if (c.faults) {
        c.faults(settings.admob.rewarded.faults);
        c.faults(settings.max.rewarded.faults);
    }
    Build(settings);
    StartMax();
    WatchMax(Max().Rewarded, m_log, "max");
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    Watch(*ad, m_log, "admob");
    Max().LoadRewardedAd("mr");
    Clock().RunFor(1);
    m_log.Clear();

    ad->Show([&](const admob::Reward& r) { m_log.Add("admob reward " + r.type); });
    Clock().RunFor(60);
    EXPECT_EQ(m_log.Events(), c.admobEvents);
    m_log.Clear();
    // Shown only after the AdMob show has had 60 s to finish and the log was cleared. Overlapping
    // shows would be refused and the two lists would mix.
    Max().ShowRewardedAd("mr", "Rewarded_Ad");
    Clock().RunFor(60);
    EXPECT_EQ(m_log.Events(), c.maxEvents);
}

// The closedEarly and rewardNever cases expect the same events for different reasons: in the first
// the ad is not watched to its end, in the second it is but the reward is withheld. With
// duplicateEvents each event comes twice in a row, so the overall order still holds.
INSTANTIATE_TEST_SUITE_P(
    Rewarded, RewardOrderTest,
    ::testing::Values(
        RewardOrderCase{"watched",
                        0,
                        true,
                        {"admob opened", "admob impression", "admob paid 2500 EUR",
                         "admob reward coins", "admob closed"},
                        {"max displayed mr", "max paid mr", "max reward mr", "max hidden mr"}},
        RewardOrderCase{"rewardAfterClose",
                        1,
                        true,
                        {"admob opened", "admob impression", "admob paid 2500 EUR", "admob closed",
                         "admob reward coins"},
                        {"max displayed mr", "max paid mr", "max hidden mr", "max reward mr"}},
        RewardOrderCase{"closedEarly",
                        0,
                        false,
                        {"admob opened", "admob impression", "admob paid 2500 EUR", "admob closed"},
                        {"max displayed mr", "max paid mr", "max hidden mr"}},
        RewardOrderCase{"rewardNever",
                        0,
                        true,
                        {"admob opened", "admob impression", "admob paid 2500 EUR", "admob closed"},
                        {"max displayed mr", "max paid mr", "max hidden mr"},
                        [](AdFaults& f) { f.rewardNever = 1; }},
        RewardOrderCase{"paidAfterClose",
                        0,
                        true,
                        {"admob opened", "admob impression", "admob reward coins", "admob closed",
                         "admob paid 2500 EUR"},
                        {"max displayed mr", "max reward mr", "max hidden mr", "max paid mr"},
                        [](AdFaults& f) { f.paidAfterClose = 1; }},
        RewardOrderCase{"duplicateEvents",
                        0,
                        true,
                        {"admob opened", "admob opened", "admob impression", "admob impression",
                         "admob paid 2500 EUR", "admob paid 2500 EUR", "admob reward coins",
                         "admob reward coins", "admob closed", "admob closed"},
                        {"max displayed mr", "max displayed mr", "max paid mr", "max paid mr",
                         "max reward mr", "max reward mr", "max hidden mr", "max hidden mr"},
                        [](AdFaults& f) { f.duplicateEvents = 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Call the end of the ad T. The reward and the close are 3 s apart, so the first comes at T and
// the other at T+3, whichever way round. The paid event comes 2 s after the close: at T+2 when the
// close is first, at T+5 when the reward is.
TEST_F(AdSimTest, TheLaterOfRewardAndCloseComesTheGapAfterTheOther) {
    for (bool rewardAfterClose : {false, true}) {
        SCOPED_TRACE(rewardAfterClose ? "reward after the close" : "reward first");
        SimSettings settings;
        settings.admob.rewarded.rewardGap = 3;
        settings.admob.rewarded.faults.rewardAfterClose = rewardAfterClose;
        settings.admob.rewarded.faults.paidAfterClose = 1;
        settings.admob.rewarded.paidGap = 2;
        // Each pass gets new simulators. The first pass stops with its paid event still due at
        // T+5, and replacing the simulators keeps it out of the second pass.
        Build(settings);
        auto ad = LoadRewarded();
        ASSERT_TRUE(ad);
        Watch(*ad, m_log, "admob");
        ad->Show([&](const admob::Reward&) { m_log.Add("admob reward"); });
        const double end = Clock().Now() + settings.admob.rewarded.showDuration;
        Clock().RunFor(end - Clock().Now() + 0.1);  // the ad is over; the first event is in
        EXPECT_TRUE(m_log.Has(rewardAfterClose ? "admob closed" : "admob reward"));
        // The clock is now at T+2.6: short of the 3 s gap, so the later event must be absent, but
        // past T+2, so the paid event is in only if the close came first.
        Clock().RunFor(2.5);
        EXPECT_FALSE(m_log.Has(rewardAfterClose ? "admob reward" : "admob closed"));
        EXPECT_EQ(m_log.Has("admob paid 1000 USD") || m_log.Has("admob paid 30000 USD"),
                  rewardAfterClose) << "the paid event comes 2 s after the close";
        // This reaches T+3.1, just past the gap, and both events must now be in.
        Clock().RunFor(0.5);
        EXPECT_TRUE(m_log.Has("admob reward"));
        EXPECT_TRUE(m_log.Has("admob closed"));
        // The log belongs to the fixture and lives through both passes. Lines left over would
        // satisfy the next pass's checks too early.
        m_log.Clear();
    }
}

// With the fault set, moving to the background makes a running show lose its remaining events and
// takes the banner view off the screen. The test then checks that both can be used again.
TEST_F(AdSimTest, GoingToTheBackgroundLosesTheShowsEventsAndTheViewsItIsToldTo) {
    SimSettings settings;
    settings.admob.rewarded.faults.lostOnBackground = 1;
    settings.admob.banner.faults.lostOnBackground = 1;
    Build(settings);
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    Watch(*ad, m_log, "admob");
    auto view = AdMob().CreateBannerView("banner", admob::AdSize{}, admob::AdPosition::Bottom);
    view->LoadAd(kRequest);
    ad->Show([&](const admob::Reward&) { m_log.Add("admob reward"); });
    // Long enough for the view to load and appear and for the ad to open, yet short of the ad's
    // end, so the background event hits a show in progress.
    Clock().RunFor(1);
    ASSERT_EQ(m_banners.VisibleViews().size(), 1u);
    ASSERT_TRUE(m_log.Has("admob opened"));

    AdMob().NotifyAppState(admob::AppState::Background);
    // Checked without moving the clock: the view goes during the NotifyAppState call itself.
    // Coming back to the foreground does not restore it.
    EXPECT_TRUE(m_banners.VisibleViews().empty());
    AdMob().NotifyAppState(admob::AppState::Foreground);
    Clock().RunFor(60);
    EXPECT_FALSE(m_log.Has("admob reward"));
    EXPECT_FALSE(m_log.Has("admob closed"));
    EXPECT_TRUE(m_banners.VisibleViews().empty()) << "off until it is shown again";
    // Show alone brings the view back at once, with no new load and no clock time.
    view->Show();
    EXPECT_EQ(m_banners.VisibleViews().size(), 1u);

    // The lost ad no longer holds the screen: the next one shows.
    auto next = LoadRewarded();
    ASSERT_TRUE(next);
    Watch(*next, m_log, "next");
    // The fault is still configured but acts only on a move to the background, so this show runs
    // to its close.
    next->Show([](const admob::Reward&) {});
    Clock().RunFor(60);
    EXPECT_TRUE(m_log.Has("next closed"));
}

// Outside the fixture, with its own directory and log, in real time. The two start events may come
// in either order, so only the difference between their threads is checked, never which comes
// first.
TEST(AdSimThreads, InRealTimeEachNetworkRaisesItsEventsOnAThreadOfItsOwn) {
    test::TempDir dir;
    SimSettings settings;
    settings.timeScale = 0.01;  // a simulated second lasts 10 ms
    Simulators sims(settings, dir.Path());
    EventLog log;
    sims.Max().OnSdkInitializedEvent.Subscribe([&](const auto&) { log.Add("max"); });
    sims.Max().SetSdkKey("key");
    sims.Max().InitializeSdk();
    sims.AdMob().Initialize([&](const admob::InitializationStatus&) { log.Add("admob"); });
    ASSERT_TRUE(test::WaitUntil([&] { return log.Events().size() == 2; }));
    const auto events = log.Events();
    const auto threads = log.Threads();
    EXPECT_NE(threads[0], threads[1]);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

// With latePaid set, an interstitial closes without its paid event, which is held until another
// show is running. Code that credits revenue to the ad on screen would credit it to the wrong one.
TEST_F(AdSimTest, LatePaidEventArrivesAfterTheNextShowBegan) {
    SimSettings settings;
    settings.admob.interstitial.faults.latePaid = 1;
    Build(settings);
    auto first = LoadInterstitial();
    auto second = LoadRewarded();
    ASSERT_TRUE(first && second);
    Watch(*first, m_log, "first");
    Watch(*second, m_log, "second");

    first->Show();
    Clock().RunFor(60);
    // The exact list shows that the paid event is still missing 60 s after the show, so it waits
    // for the next show and not for time to pass.
    EXPECT_EQ(m_log.Events(),
              (std::vector<std::string>{"first opened", "first impression", "first closed"}));
    second->Show([](const admob::Reward&) {});
    Clock().RunFor(60);
    const auto events = m_log.Events();
    const auto at = [&](const std::string& e) {
        // Gives the event's position in the log, or the log's size when it is absent. Absence is
        // therefore ruled out first, before positions are compared.
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    ASSERT_NE(at("first paid 15000 USD"), static_cast<long>(events.size()))
        << "the held paid event comes at last";
    EXPECT_GT(at("first paid 15000 USD"), at("second opened"));
    EXPECT_LT(at("first paid 15000 USD"), at("second closed"));
}

// Covers two separate refusals: showing the same ad object twice, and showing a MAX ad while an
// AdMob ad holds the screen.
TEST_F(AdSimTest, OneFullScreenAdAtATimeAndEachAdShowsOnce) {
    Build();
    StartMax();
    WatchMax(Max().Interstitial, m_log, "maxInter");
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    Watch(*ad, m_log, "admob");
    Max().LoadInterstitial("mi");
    Clock().RunFor(1);
    m_log.Clear();

    ad->Show();
    // False straight after Show, before the clock moves, so the ad counts as used from the call on
    // and not from its opened event.
    EXPECT_FALSE(ad->CanShowAd());
    ad->Show();
    // The MAX unit is loaded and ready, so the refusal can only come from the AdMob ad on screen:
    // the two networks share one screen.
    Max().ShowInterstitial("mi");
    Clock().RunFor(60);
    const auto events = m_log.Events();
    // Searches for the failures in place of comparing the whole list, because they are mixed in
    // with the events of the show that does run.
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "admob failed " +
                            std::to_string(static_cast<int>(admob::ShowErrorCode::AdReused))),
              events.end());
    EXPECT_NE(
        std::find(events.begin(), events.end(),
                  "maxInter displayFailed mi " +
                      std::to_string(static_cast<int>(max::ErrorCode::FullscreenAdAlreadyShowing))),
        events.end());
    EXPECT_EQ(m_log.Count("admob closed"), 1u);
}

// Nothing runs until the test releases it, and a release runs the callback on the thread that
// asked for it. A second thread is used to show this.
TEST_F(AdSimTest, ManualModeHoldsEveryCallbackUntilTheTestReleasesItOnItsThread) {
    SimSettings settings;
    settings.admob.interstitial.loadLatency = 0.5;
    settings.admob.interstitial.loadJitter = 0;
    Build(settings);
    std::thread::id ranOn;
    int answers = 0;
    AdMob().LoadInterstitial("inter", admob::AdRequest{{{"npa", "1"}}}, [&](auto ad, auto) {
        ranOn = std::this_thread::get_id();
        answers += ad != nullptr;
    });
    AdMob().AppStateChanged.Subscribe([&](admob::AppState s) {
        m_log.Add(s == admob::AppState::Background ? "background" : "foreground");
    });
    AdMob().NotifyAppState(admob::AppState::Background);

    // The queue is ordered by due time and not by call order: the app-state event was sent after
    // the load but is due earlier. The clock starts at 0 as MAX was not started, so the load is
    // due at exactly 0.5.
    const auto pending = Clock().PendingCallbacks();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].description, "AdMob app state: background");
    EXPECT_EQ(pending[1].description, "AdMob interstitial 'inter' load");
    EXPECT_DOUBLE_EQ(pending[1].due, 0.5);
    EXPECT_EQ(answers, 0);

    // Releases by text in the description, so a test can run a callback ahead of one due earlier.
    // Here the load goes first and the app-state event stays queued.
    std::thread releaser([&] { ASSERT_TRUE(Clock().ReleaseFirstMatching("interstitial")); });
    // Must be read before the join, since a joined thread's id no longer identifies it. The join
    // also makes the callback's plain variables safe to read below.
    const auto releaserId = releaser.get_id();
    releaser.join();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(ranOn, releaserId);
    EXPECT_TRUE(m_log.Events().empty()) << "the app-state event waits for its own release";
    ASSERT_TRUE(Clock().ReleaseNext());
    EXPECT_EQ(m_log.Events(), std::vector<std::string>{"background"});

    // The extras passed with the load are kept in the request list, so tests can check the consent
    // flag the kit sent.
    const auto requests = AdMob().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].format, SimFormat::Interstitial);
    EXPECT_EQ(requests[0].extras.at("npa"), "1");
}

// MAX is started first because a load before its start fails with Unspecified, which would hide
// the network error this test looks for.
TEST_F(AdSimTest, OfflineEveryLoadFailsWithANetworkErrorUntilOnlineAgain) {
    SimSettings settings;
    settings.offline = true;
    Build(settings);
    StartMax();
    WatchMax(Max().Rewarded, m_log, "maxRewarded");
    Max().Banner.OnAdLoadFailedEvent.Subscribe([&](const std::string& u, const max::ErrorInfo& e) {
        m_log.Add("maxView loadFailed " + u + " " + std::to_string(static_cast<int>(e.code)));
    });
    auto banner = AdMob().CreateBannerView("b", admob::AdSize{320, 50}, admob::AdPosition::Bottom);
    banner->OnBannerAdLoadFailed.Subscribe(
        [&](const admob::AdError& e) { m_log.Add("banner failed " + std::to_string(e.code)); });
    std::optional<admob::AdError> error;

    // Runs the clock for a second inside the helper; the other three loads are started after it
    // and share the next second.
    EXPECT_FALSE(LoadInterstitial(&error));
    banner->LoadAd(kRequest);
    Max().LoadRewardedAd("mr");
    Max().CreateBanner("mb", max::BannerPosition::TopCenter);
    Clock().RunFor(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, static_cast<int>(admob::LoadErrorCode::NetworkError));
    const std::string noNetwork = std::to_string(static_cast<int>(max::ErrorCode::NoNetwork));
    auto events = m_log.Events();
    // Sorting makes the comparison independent of arrival order, so the expected list below has to
    // be in alphabetical order.
    std::sort(events.begin(), events.end());  // the three latencies are drawn independently
    EXPECT_EQ(
        events,
        (std::vector<std::string>{
            "banner failed " + std::to_string(static_cast<int>(admob::LoadErrorCode::NetworkError)),
            "maxRewarded loadFailed mr " + noNetwork, "maxView loadFailed mb " + noNetwork}));

    // Takes effect on the running simulators, without a rebuild, and the very next load fills.
    m_sims->SetOffline(false);
    EXPECT_TRUE(LoadInterstitial());
}

// Checks that revenue follows visibility: a view pays when an ad is first seen and again at each
// refresh, while a hidden MAX view loads without paying.
TEST_F(AdSimTest, BannerViewsPayWhenAnAdFirstShowsAndAtEveryRefresh) {
    SimSettings settings;
    settings.admob.mrec.refreshInterval = 30;
    settings.admob.mrec.paidMicros = 4000;
    settings.max.banner.refreshInterval = 10;
    settings.max.banner.revenue = 0.0004;
    settings.max.networkNames = {"Pangle", "Mintegral"};
    // This list decides that unit "mm" is an MREC. It is created by the same CreateBanner call as
    // "mb", yet must come out as 300 by 250.
    settings.max.mrecAdUnits = {"mm"};
    Build(settings);
    StartMax();

    auto banner = AdMob().CreateBannerView("b", admob::AdSize::MediumRectangle(),
                                           admob::AdPosition::BottomLeft);
    banner->OnBannerAdLoaded.Subscribe([&] { m_log.Add("admob loaded"); });
    banner->OnAdPaid.Subscribe(
        [&](const admob::AdValue& v) { m_log.Add("admob paid " + std::to_string(v.valueMicros)); });
    banner->LoadAd(kRequest);
    Clock().RunFor(1);
    EXPECT_EQ(m_log.Events(), (std::vector<std::string>{"admob loaded", "admob paid 4000"}))
        << "an AdMob view shows by itself once loaded, and an MREC-sized one pays the mrec value";
    ASSERT_EQ(m_banners.VisibleViews().size(), 1u);
    EXPECT_EQ(m_banners.VisibleViews()[0].anchor, ViewAnchor::BottomLeft);
    // The clock is now 32 s past the load. With a 30 s interval one refresh fits and the second
    // does not, hence two loads and two payments.
    Clock().RunFor(31);
    EXPECT_EQ(m_log.Count("admob loaded"), 2u);
    EXPECT_EQ(m_log.Count("admob paid 4000"), 2u);
    banner->Destroy();
    EXPECT_TRUE(m_banners.VisibleViews().empty());
    m_log.Clear();

    std::vector<max::AdInfo> paid;
    Max().Banner.OnAdLoadedEvent.Subscribe(
        [&](const std::string& u, const max::AdInfo&) { m_log.Add("max loaded " + u); });
    Max().Banner.OnAdRevenuePaidEvent.Subscribe([&](const std::string& u, const max::AdInfo& info) {
        m_log.Add("max paid " + u);
        paid.push_back(info);
    });
    Max().CreateBanner("mb", max::BannerPosition::BottomCenter);
    // The MAX view is created hidden, so this refresh is running before the view is first shown.
    Max().StartBannerAutoRefresh("mb");
    Clock().RunFor(5);
    EXPECT_EQ(m_log.Events(), (std::vector<std::string>{"max loaded mb"}))
        << "hidden, the view loads but is not paid";
    Max().ShowBanner("mb");
    Clock().RunFor(0.1);
    EXPECT_EQ(m_log.Count("max paid mb"), 1u);
    // Now 15.1 s since the view was created, so a 10 s interval has passed once and not twice: one
    // more load and, as the view is visible, one more payment.
    Clock().RunFor(10);
    EXPECT_EQ(m_log.Count("max loaded mb"), 2u);
    EXPECT_EQ(m_log.Count("max paid mb"), 2u);
    ASSERT_FALSE(paid.empty());
    EXPECT_EQ(paid[0].revenue, 0.0004);
    EXPECT_EQ(paid[0].adFormat, "BANNER");
    // Both fields are optional, so they are asserted before being dereferenced. The network name
    // is drawn from the two configured above, and either is accepted.
    ASSERT_TRUE(paid[0].networkName && paid[0].waterfallInfo);
    EXPECT_TRUE(*paid[0].networkName == "Pangle" || *paid[0].networkName == "Mintegral")
        << *paid[0].networkName;
    EXPECT_EQ(paid[0].waterfallInfo->testName, settings.max.waterfallTestName);

    Max().CreateBanner("mm", max::BannerPosition::BottomCenter);
    Clock().RunFor(1);
    Max().ShowBanner("mm");
    Max().SetBannerWidth("mb", 320);
    const auto views = m_banners.VisibleViews();
    // The views come in the order they were created, so index 1 is "mm". Setting the width of "mb"
    // must leave its size alone.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].format, SimFormat::Mrec);
    EXPECT_EQ(views[1].width, 300);
    EXPECT_EQ(views[1].height, 250);

    Max().DestroyBanner("mb");
    Max().DestroyBanner("mm");
    m_log.Clear();
    // Six refresh intervals of the banner: an auto refresh that survived DestroyBanner would show
    // up in the log.
    Clock().RunFor(60);
    EXPECT_TRUE(m_log.Events().empty());
    EXPECT_TRUE(m_banners.VisibleViews().empty());
}

// Starts once without a key and once with one. The first attempt still raises the initialized
// event, with a false flag, so callers must read the flag and not just wait for the event.
TEST_F(AdSimTest, MaxStartsOnlyWithAnSdkKeyAndLoadsNothingBefore) {
    Build();
    WatchMax(Max().Interstitial, m_log, "maxInter");
    std::vector<bool> starts;
    Max().OnSdkInitializedEvent.Subscribe(
        [&](const max::SdkConfiguration& c) { starts.push_back(c.isSuccessfullyInitialized); });
    // Set before either start, to check at the end that the values outlast the failed one.
    Max().SetHasUserConsent(true);
    Max().SetIsAgeRestrictedUser(false);
    Max().SetTestDeviceAdvertisingIdentifiers({"device-id"});
    Max().InitializeSdk();
    Clock().RunFor(1);
    Max().LoadInterstitial("mi");
    Clock().RunFor(1);
    EXPECT_EQ(starts, std::vector<bool>{false});
    EXPECT_EQ(m_log.Events(), std::vector<std::string>{
                                  "maxInter loadFailed mi " +
                                  std::to_string(static_cast<int>(max::ErrorCode::Unspecified))});

    // Sets the key and starts again in the same simulators, so a failed start does not block a
    // later one.
    StartMax();
    EXPECT_EQ(starts, (std::vector<bool>{false, true}));
    const auto config = Max().GetConfiguration();
    EXPECT_TRUE(config.initialized && config.hasUserConsent && !config.ageRestrictedUser);
    EXPECT_EQ(config.testDeviceAdvertisingIds, std::vector<std::string>{"device-id"});
}

TEST_F(AdSimTest, AdaptiveBannerSizesFollowTheScreen) {
    Build();
    m_sims->Ads().SetScreenSize(1280, 720);
    EXPECT_EQ(AdMob().AnchoredAdaptiveBannerSize(320),
              (admob::AdSize{320, 50, admob::AdSize::Type::AnchoredAdaptive}));
    // kFullWidth is replaced by the screen's width in the result. On a screen 720 high, 15% would
    // be 108, and the expected height is 90, so the upper limit applies.
    EXPECT_EQ(AdMob().AnchoredAdaptiveBannerSize(admob::AdSize::kFullWidth),
              (admob::AdSize{1280, 90, admob::AdSize::Type::AnchoredAdaptive}));
    m_sims->Ads().SetScreenSize(400, 300);  // 15% of 300 caps the height at 50
    // 15% of 300 is 45, but the height expected is 50, the same as for the narrow banner above: it
    // does not drop below that.
    EXPECT_EQ(AdMob().AnchoredAdaptiveBannerSize(admob::AdSize::kFullWidth).height, 50);
}

}  // namespace
}  // namespace lh::sdk::sim
