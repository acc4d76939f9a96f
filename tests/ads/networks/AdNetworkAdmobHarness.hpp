#pragma once
// A small world for the AdMob adapter: an engine with the main-thread dispatcher, the SDK
// simulators in manual mode (every callback released on a worker thread, as the SDK would raise
// it), a stand-in ads manager that records what the adapter hands back, a recording Firebase
// for the revenue reports, and a full-screen presenter the test closes by hand.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsTestSupport.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdNetworkAdmob.hpp"
#include "ads/networks/AdsManagerHooks.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Engine.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/Simulators.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh::test {

/// The ads manager as the adapter sees it, with every hand-off counted.
class FakeAdsManager final : public AdsManagerHooks {
public:
    FakeAdsManager() : m_mainThread(std::this_thread::get_id()) { SetCurrent(this); }
    ~FakeAdsManager() override { SetCurrent(nullptr); }

    bool GetTestAds() const override { return TestAds; }
    bool GetIsForFamily() const override { return IsForFamily; }
    std::string GetBannerID() const override { return BannerID; }
    std::string GetMrecID() const override { return MrecID; }
    std::string GetInterstitialID() const override { return InterstitialID; }
    std::string GetRewardedID() const override { return RewardedID; }
    std::string GetAppOpenID() const override { return AppOpenID; }
    std::string GetMaxSDKKey() const override { return {}; }
    std::string GetMaxBanner() const override { return {}; }
    std::string GetMaxMRec() const override { return {}; }
    std::string GetMaxInterstitial() const override { return {}; }
    std::string GetMaxRewarded() const override { return {}; }
    BannerWidth GetBannerSize() const override { return BannerSize; }
    AdViewPosition GetBannerPos() const override { return BannerPos; }
    AdViewPosition GetMrecPos() const override { return MrecPos; }
    bool GetMrecStatus() const override { return MrecStatus; }
    AdFormat InterstitialType() const override {
        return pendingReward ? AdFormat::RewardedInt : AdFormat::Interstitial;
    }
    std::optional<std::string> AdvertisingID() const override { return std::nullopt; }

    void InvokeReward() override {
        Note();
        if (!pendingReward) return;
        auto reward = std::move(pendingReward);
        pendingReward = nullptr;
        reward();
    }
    void ShowBanner() override { Note(), ++showBannerCalls; }
    void HideAllBanners() override { Note(), ++hideAllCalls; }
    void ResumeAllBanners() override { Note(), ++resumeAllCalls; }
    void ExtendAppOpenTime() override { Note(), ++extendAppOpenCalls; }
    void DestroyMREC() override {
        Note();
        ++destroyMrecCalls;
        MrecStatus = false;
        if (admob) admob->DestroyMREC();
    }
    void OnAppStateChanged(sdk::admob::AppState state) override {
        Note();
        appStates.push_back(state);
    }
    const std::function<void()>& OnMaxBannerLoaded() const override { return m_none; }
    const std::function<void()>& OnMaxBannerFailed() const override { return m_none; }
    const std::function<void()>& OnMaxMrecLoaded() const override { return m_none; }
    const std::function<void()>& OnMaxMrecFailed() const override { return m_none; }

    // Configuration.
    bool TestAds = false;
    bool IsForFamily = false;
    std::string BannerID = "banner-unit";
    std::string MrecID = "mrec-unit";
    std::string InterstitialID = "inter-unit";
    std::string RewardedID = "rewarded-unit";
    std::string AppOpenID = "appopen-unit";
    BannerWidth BannerSize = BannerWidth::Full;
    AdViewPosition BannerPos = AdViewPosition::Bottom;
    AdViewPosition MrecPos = AdViewPosition::BottomLeft;
    bool MrecStatus = false;

    // What the adapter handed back.
    AdNetworkAdmob* admob = nullptr;
    std::function<void()> pendingReward;
    int showBannerCalls = 0;
    int hideAllCalls = 0;
    int resumeAllCalls = 0;
    int extendAppOpenCalls = 0;
    int destroyMrecCalls = 0;
    std::vector<sdk::admob::AppState> appStates;
    int callsOffMainThread = 0;

private:
    void Note() {
        if (std::this_thread::get_id() != m_mainThread) ++callsOffMainThread;
    }
    std::thread::id m_mainThread;
    std::function<void()> m_none;
};

/// Keeps every Firebase event; main thread only (the revenue reports run there).
class RecordingFirebase final : public sdk::Firebase {
public:
    struct Event {
        std::string name;
        std::vector<sdk::firebase::Parameter> params;
        /// The text value of `param`, or "" when absent or not text.
        std::string Text(const std::string& param) const {
            for (const auto& p : params)
                if (p.name == param)
                    if (auto* s = std::get_if<std::string>(&p.value)) return *s;
            return {};
        }
        bool Has(const std::string& param) const {
            for (const auto& p : params)
                if (p.name == param) return true;
            return false;
        }
    };
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)>) override {}
    sdk::firebase::App DefaultInstance() override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(
        const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name,
                  const std::vector<sdk::firebase::Parameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    /// The "ad_format" of every "ad_impression" so far.
    std::vector<std::string> ImpressionFormats() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.name == "ad_impression") out.push_back(e.Text("ad_format"));
        return out;
    }
    std::vector<Event> events;
};

/// Keeps the unit ids handed to the AdMob impression tracking; everything else does nothing.
class TrackingGameAnalytics final : public QuietGameAnalytics {
public:
    void SubscribeAdMobImpressions(std::string_view adUnitId, sdk::admob::BannerView&) override {
        tracked.emplace_back(adUnitId);
    }
    void SubscribeAdMobImpressions(std::string_view adUnitId, sdk::admob::FullScreenAd&) override {
        tracked.emplace_back(adUnitId);
    }

    std::vector<std::string> tracked;  // main thread only: the adapter tracks there
};

/// Full-screen ads stay up until the test closes them.
class HeldFullScreenPresenter final : public sdk::sim::FullScreenPresenter {
public:
    void Present(const sdk::sim::FullScreenAdRequest& request,
                 std::function<void(sdk::sim::FullScreenOutcome)> closed) override {
        std::lock_guard lock(m_mutex);
        m_presented.push_back(request);
        m_open.push_back(std::move(closed));
    }
    /// Closes the oldest open ad on a worker thread, as the SDK would report it.
    void CloseOldest(bool watchedToEnd) {
        std::function<void(sdk::sim::FullScreenOutcome)> closed;
        {
            std::lock_guard lock(m_mutex);
            ASSERT_FALSE(m_open.empty()) << "no full-screen ad is open";
            closed = std::move(m_open.front());
            m_open.erase(m_open.begin());
        }
        std::thread([&] { closed(sdk::sim::FullScreenOutcome{watchedToEnd}); }).join();
    }
    std::vector<sdk::sim::FullScreenAdRequest> Presented() const {
        std::lock_guard lock(m_mutex);
        return m_presented;
    }

private:
    mutable std::mutex m_mutex;  // Present runs on the main thread, closes on workers
    std::vector<sdk::sim::FullScreenAdRequest> m_presented;
    std::vector<std::function<void(sdk::sim::FullScreenOutcome)>> m_open;
};

/// Simulator settings without randomness in latency, everything filled, no faults.
inline sdk::sim::SimSettings SteadySettings() {
    sdk::sim::SimSettings settings;
    for (auto* f : {&settings.admob.banner, &settings.admob.mrec, &settings.admob.interstitial,
                    &settings.admob.rewarded, &settings.admob.appOpen})
        f->loadJitter = 0;
    return settings;
}

/// The world. Members are built in order and torn down in reverse; the SDK pointers are
/// cleared first, as the SDK contract asks.
class AdmobHarness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr double kStep = 0.05;  // simulated seconds released between two frames

    explicit AdmobHarness(const sdk::sim::SimSettings& settings = SteadySettings(),
                          bool withManager = true)
        : sims(settings, dir.Path(), sdk::sim::SimPresenters{&fullScreen, &banners, nullptr},
               true) {
        engine.NewScene("Ads");
        ThreadDispatcher::Initialize();
        auto& services = sdk::SdkServices::Current();
        services.admob = &sims.AdMob();
        services.firebase = &firebase;
        services.gameAnalytics = &gameAnalytics;
        FirebaseReadiness::Flag() = true;
        if (withManager) manager = std::make_unique<FakeAdsManager>();
        object = &engine.CreateObject("AdMob");
        admob = &object->AddComponent<AdNetworkAdmob>();
        if (manager) manager->admob = admob;
        Frame();
    }
    ~AdmobHarness() {
        auto& services = sdk::SdkServices::Current();
        services.admob = nullptr;
        services.firebase = nullptr;
        services.gameAnalytics = nullptr;
    }
    AdmobHarness(const AdmobHarness&) = delete;
    AdmobHarness& operator=(const AdmobHarness&) = delete;

    /// One frame: the main-thread queue drains at its late tick.
    void Frame() { engine.Tick(kFrame); }
    /// Lets `seconds` of simulated time pass, callbacks released on a worker thread, with a
    /// frame after every step so queued work runs as it would in the game.
    void Pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kStep) {
            std::thread([&] { sims.Manual()->RunFor(kStep); }).join();
            Frame();
        }
    }
    /// Releases the first waiting callback whose description has `fragment` on a worker
    /// thread, without a frame: its work waits in the queue.
    bool Release(const std::string& fragment) {
        bool released = false;
        std::thread([&] { released = sims.Manual()->ReleaseFirstMatching(fragment); }).join();
        return released;
    }
    /// Starts the adapter and lets its start-up (and the loads it starts) complete.
    void StartUp() {
        admob->Initialize();
        Pass(1.0);
    }
    /// Requests of `format` so far.
    int RequestCount(sdk::sim::SimFormat format) {
        int n = 0;
        for (const auto& r : sims.AdMob().Requests()) n += r.format == format;
        return n;
    }
    /// The AdMob views on the screen now.
    std::vector<sdk::sim::BannerViewInfo> Views(sdk::sim::SimFormat format) const {
        std::vector<sdk::sim::BannerViewInfo> out;
        for (const auto& v : banners.VisibleViews())
            if (v.network == sdk::sim::SimNetwork::AdMob && v.format == format) out.push_back(v);
        return out;
    }

    Engine engine;
    TempDir dir;
    HeldFullScreenPresenter fullScreen;
    sdk::sim::HeadlessBannerPresenter banners;
    sdk::sim::Simulators sims;
    RecordingFirebase firebase;
    TrackingGameAnalytics gameAnalytics;
    std::unique_ptr<FakeAdsManager> manager;
    GameObject* object = nullptr;
    AdNetworkAdmob* admob = nullptr;
};

}  // namespace lh::test
