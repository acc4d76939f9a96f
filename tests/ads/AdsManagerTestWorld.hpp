#pragma once
// The whole kit on the manual simulators: an engine with the kit prefab (ads manager and both
// adapters), the AdMob and MAX simulators whose callbacks the test releases on a thread of its
// own, the Android emulation for toasts and the advertising id, and recording stand-ins for
// Firebase and GameAnalytics. Engine frames and the simulated clock move together.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.hpp"
#include "ads/AdsTestSupport.hpp"
#include "ads/AdsTypes.hpp"
#include "ads/networks/AdNetworkAdmob.hpp"
#include "ads/networks/AdNetworkAppLovin.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/java/JavaRuntime.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/Simulators.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh::test {

/// The MAX ad units of the kit prefab (the MREC one must be sized as an MREC by the simulator).
inline constexpr const char* kKitMaxMrec = "ledgehop-sim-max-mrec";
inline constexpr const char* kKitMaxBanner = "ledgehop-sim-max-banner";

/// One Firebase event as sent.
struct SentEvent {
    std::string name;
    std::vector<sdk::firebase::Parameter> params;
    /// The text value of `param`, or empty.
    std::string Text(const std::string& param) const {
        for (const auto& p : params)
            if (p.name == param && std::holds_alternative<std::string>(p.value))
                return std::get<std::string>(p.value);
        return {};
    }
};

/// Keeps every event.
class SentFirebase final : public sdk::Firebase {
public:
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)>) override {}
    sdk::firebase::App DefaultInstance() override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&
                        consent) override {
        consents.push_back(consent);
    }
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name,
                  const std::vector<sdk::firebase::Parameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    std::vector<SentEvent> events;
    std::vector<std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>> consents;
};

/// Keeps the start-up call and the two custom dimensions.
class DimensionGameAnalytics final : public QuietGameAnalytics {
public:
    void Initialize() override { ++initializeCalls; }
    void SetCustomDimension01(std::string_view value) override { dimension01 = value; }
    void SetCustomDimension02(std::string_view value) override { dimension02 = value; }

    int initializeCalls = 0;
    std::optional<std::string> dimension01, dimension02;
};

/// How a world starts.
struct WorldOptions {
    bool developmentBuild = true;
    bool internet = true;
    int memoryMB = 3800;
    bool multiTouch = true;
    bool watchToEnd = true;
    /// Extra fields for the ads manager of the prefab, e.g. {"IsForFamily": true}.
    nlohmann::json managerFields = nlohmann::json::object();
    /// Tunes the simulators before they are built.
    std::function<void(sdk::sim::SimSettings&)> tune;
    /// The consent record an earlier run left in the data directory; empty for none.
    std::string consentRecord;
};

/// The kit in one engine. Members are destroyed in reverse: the engine (and the adapters with
/// their views) before the simulators, the simulators before the Java emulation.
class KitWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit KitWorld(WorldOptions options = {}) : m_options(std::move(options)) {
        {
            std::ofstream meminfo(m_dir.Path() / "meminfo");
            meminfo << "MemTotal:       " << m_options.memoryMB * 1024 << " kB\n";
        }
        if (!m_options.consentRecord.empty())
            std::ofstream(m_dir.Path() / sdk::sim::UmpSim::kStateFile) << m_options.consentRecord;
        m_java = std::make_shared<java::AndroidEmulation>(m_dir.Path(), toasts, m_wifi);
        m_previousJava = java::JavaRuntime::Install(m_java);

        sdk::sim::SimSettings settings;
        settings.max.mrecAdUnits = {kKitMaxMrec};
        settings.headless.watchToEnd = m_options.watchToEnd;
        if (m_options.tune) m_options.tune(settings);
        sims = std::make_unique<sdk::sim::Simulators>(
            settings, m_dir.Path(), sdk::sim::SimPresenters{nullptr, &banners, nullptr}, true);

        Engine::Options engineOptions;
        engineOptions.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
        DeviceSettings device;
        device.developmentBuild = m_options.developmentBuild;
        device.internetOverride = m_options.internet;
        device.meminfoPath = m_dir.Path() / "meminfo";
        engineOptions.device = std::make_unique<Device>(device);
        engineOptions.prefs = std::make_unique<CountingPreferenceStore>(m_saves, prefs);
        engine = std::make_unique<Engine>(std::move(engineOptions));
        engine->NewScene("AdsTest");
        RegisterAdsTypes(engine->Registry());

        auto& services = engine->Service<sdk::SdkServices>();
        services.admob = &sims->AdMob();
        services.max = &sims->Max();
        services.ump = &sims->Ump();
        services.firebase = &firebase;
        services.gameAnalytics = &analytics;
        FirebaseReadiness::Flag() = true;
        Input::SetMultiTouchEnabled(m_options.multiTouch);
    }

    ~KitWorld() {
        engine.reset();
        sims.reset();
        java::JavaRuntime::Install(m_previousJava);
        Log::SetEnabled(true);  // a release-build manager switches the debug lines off
    }

    KitWorld(const KitWorld&) = delete;
    KitWorld& operator=(const KitWorld&) = delete;

    /// Builds the kit prefab (with the option's manager fields) into the scene; "" or an error.
    std::string AddKit(const std::string& name = "AdsManager") {
        nlohmann::json kit = {{"prefab", "prefabs/kit.json"}, {"name", name}};
        kit["components"] =
            nlohmann::json::array({{{"type", "AdsManager"}, {"fields", m_options.managerFields}}});
        return SceneLoader::Of(*engine).BuildObjects(nlohmann::json::array({kit}), "kit test");
    }

    AdsManager& Manager() { return *AdsManager::Instance(); }
    AdNetworkAdmob& Admob() {
        return *engine->Find("AdsManager/Admob")->GetComponent<AdNetworkAdmob>();
    }
    AdNetworkAppLovin& Applovin() {
        return *engine->Find("AdsManager/Applovin")->GetComponent<AdNetworkAppLovin>();
    }

    sdk::sim::ManualScheduler& Manual() { return *sims->Manual(); }

    /// One engine frame, then the simulated clock moves by the same time with every due
    /// callback released on a thread of the SDK's own (as the real SDKs raise their events).
    void Frame() {
        engine->Tick(kFrame);
        if (m_simClockRuns) OnSdkThread([this] { ReleaseFor(kFrame); });
    }
    /// One released simulator callback.
    struct Released {
        std::string description;  ///< what it said it does
        bool effective = true;    ///< false: a view's paid event whose view was gone
    };
    /// Every released simulator callback, oldest first.
    const std::vector<Released>& ReleasedCallbacks() const { return m_released; }

    /// Frames for `seconds` of unscaled time.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    /// Engine frames only, with the simulated clock held (nothing the SDKs posted is released).
    void HoldSdkClock(bool hold) { m_simClockRuns = !hold; }

    /// Runs `work` on a new thread and waits for it.
    static void OnSdkThread(const std::function<void()>& work) { std::thread(work).join(); }

    /// Runs frames until start-up is through (hooks set, both networks started, ads loaded).
    void StartKit() {
        ASSERT_EQ(AddKit(), "");
        Run(6.0f);
        ASSERT_TRUE(Manager().OnMaxBannerLoaded());
    }

    /// Number of requests the AdMob simulator received for `format`.
    int AdmobRequests(sdk::sim::SimFormat format) const {
        int n = 0;
        for (const auto& r : sims->AdMob().Requests())
            if (r.format == format) ++n;
        return n;
    }
    /// The banner-type views on screen of `network` and `format`.
    int Visible(sdk::sim::SimNetwork network, sdk::sim::SimFormat format) const {
        int n = 0;
        for (const auto& v : banners.VisibleViews())
            if (v.network == network && v.format == format) ++n;
        return n;
    }
    /// The "ad_impression" events sent so far.
    std::vector<SentEvent> Impressions() const {
        std::vector<SentEvent> out;
        for (const auto& e : firebase.events)
            if (e.name == "ad_impression") out.push_back(e);
        return out;
    }

    TempDir m_dir;
    MemoryPreferenceStore prefs;
    java::HeadlessToastPresenter toasts;
    sdk::sim::HeadlessBannerPresenter banners;
    SentFirebase firebase;
    DimensionGameAnalytics analytics;
    std::unique_ptr<sdk::sim::Simulators> sims;
    std::unique_ptr<Engine> engine;

private:
    // As ManualScheduler::RunFor, keeping the description of each callback it releases.
    void ReleaseFor(double seconds) {
        sdk::sim::ManualScheduler& manual = Manual();
        const double target = manual.Now() + seconds;
        for (;;) {
            const auto pending = manual.PendingCallbacks();
            if (pending.empty() || pending.front().due > target) break;
            const std::string& what = pending.front().description;
            // A view's paid event finds no view once it was destroyed since it was posted.
            m_released.push_back({what, !what.ends_with(" view paid") || ViewOnScreen(what)});
            manual.ReleaseNext();
        }
        if (manual.Now() < target) manual.Advance(target - manual.Now());
    }

    // `description` is "<network> <format> '<unit>' view paid"; its view is on the screen.
    bool ViewOnScreen(const std::string& description) const {
        const std::size_t space = description.find(' ');
        const std::size_t quote = description.find('\'');
        const std::string network = description.substr(0, space);
        const std::string format = description.substr(space + 1, quote - space - 2);
        const std::string unit =
            description.substr(quote + 1, description.find('\'', quote + 1) - quote - 1);
        for (const auto& v : banners.VisibleViews())
            if (sdk::sim::SimNetworkName(v.network) == network &&
                sdk::sim::SimFormatName(v.format) == format && v.adUnitId == unit)
                return true;
        return false;
    }

    WorldOptions m_options;
    std::vector<Released> m_released;  // written on the SDK thread, read after its join
    int m_saves = 0;
    java::HeadlessWifiPickerPresenter m_wifi;
    std::shared_ptr<java::AndroidEmulation> m_java;
    std::shared_ptr<java::JavaRuntime> m_previousJava;
    bool m_simClockRuns = true;
};

}  // namespace lh::test
