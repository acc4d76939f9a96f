#pragma once
// An engine with every scene type registered, the kit's SDKs on the manual simulators and a
// full-screen presenter that records each ad and closes it, watched to the end, once its show
// duration has passed on the simulated clock. Engine frames and the simulated clock move
// together; simulator callbacks and ad closes run on a thread of their own, as the SDKs' do.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsTestSupport.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "app/Game.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/java/JavaRuntime.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/Simulators.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh::test {

/// Keeps the progression events; every other operation does nothing.
class ProgressionRecorder final : public QuietGameAnalytics {
public:
    struct Event {
        sdk::gameanalytics::ProgressionStatus status;
        std::string first, second;
        bool operator==(const Event&) const = default;
    };
    void NewProgressionEvent(sdk::gameanalytics::ProgressionStatus status, std::string_view first,
                             std::string_view second) override {
        events.push_back({status, std::string(first), std::string(second)});
    }

    std::vector<Event> events;
};

/// Records each full-screen ad; LevelWorld closes it once its duration is over.
class RecordingFullScreen final : public sdk::sim::FullScreenPresenter {
public:
    struct Shown {
        sdk::sim::FullScreenAdRequest request;
        std::function<void(sdk::sim::FullScreenOutcome)> closed;
        double closesAt = 0;
        bool open = true;
    };
    explicit RecordingFullScreen(std::function<double()> now) : m_now(std::move(now)) {}
    void Present(const sdk::sim::FullScreenAdRequest& request,
                 std::function<void(sdk::sim::FullScreenOutcome)> closed) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({request, std::move(closed), m_now() + request.showDuration, true});
    }
    /// Closes, watched to the end, every open ad whose time is over at `now`.
    void CloseDue(double now) {
        std::vector<std::function<void(sdk::sim::FullScreenOutcome)>> due;
        {
            std::lock_guard lock(m_mutex);
            for (Shown& s : m_shown)
                if (s.open && s.closesAt <= now) {
                    s.open = false;
                    due.push_back(s.closed);
                }
        }
        for (auto& close : due) close(sdk::sim::FullScreenOutcome{true});
    }
    /// Ads of `format` presented so far.
    int Count(sdk::sim::SimFormat format) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Shown& s : m_shown)
            if (s.request.format == format) ++n;
        return n;
    }

private:
    std::function<double()> m_now;
    mutable std::mutex m_mutex;  // Present runs on the main thread, CloseDue on an SDK thread
    std::vector<Shown> m_shown;
};

/// The world. Members go in reverse: the engine before the simulators, the simulators before
/// the Java emulation.
class LevelWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit LevelWorld(std::function<void(sdk::sim::SimSettings&)> tune = {}) {
        {
            std::ofstream meminfo(m_dir.Path() / "meminfo");
            meminfo << "MemTotal:       3891200 kB\n";
        }
        m_java = std::make_shared<java::AndroidEmulation>(m_dir.Path(), toasts, m_wifi);
        m_previousJava = java::JavaRuntime::Install(m_java);

        sdk::sim::SimSettings settings;
        settings.max.mrecAdUnits = {"ledgehop-sim-max-mrec"};
        if (tune) tune(settings);
        sims = std::make_unique<sdk::sim::Simulators>(
            settings, m_dir.Path(), sdk::sim::SimPresenters{&fullScreen, &banners, nullptr}, true);

        Engine::Options options;
        options.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
        DeviceSettings device;
        device.developmentBuild = true;
        device.internetOverride = true;
        device.meminfoPath = m_dir.Path() / "meminfo";
        options.device = std::make_unique<Device>(device);
        options.prefs = std::make_unique<CountingPreferenceStore>(m_saves, prefs);
        engine = std::make_unique<Engine>(std::move(options));
        RegisterAllTypes(*engine);
        engine->NewScene("GamePlay");

        auto& services = engine->Service<sdk::SdkServices>();
        services.admob = &sims->AdMob();
        services.max = &sims->Max();
        services.ump = &sims->Ump();
        services.gameAnalytics = &analytics;
        FirebaseReadiness::Flag() = false;
        Input::SetMultiTouchEnabled(false);
    }

    ~LevelWorld() {
        engine.reset();
        sims.reset();
        java::JavaRuntime::Install(m_previousJava);
        Log::SetEnabled(true);
    }
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    /// Loads the build list of the assets folder; "" or an error.
    std::string LoadBuildList() {
        std::string error;
        SceneLoader::Of(*engine).LoadBuildSettings(error);
        return error;
    }

    /// One frame, then the simulated clock moves as far, releasing due callbacks and closing
    /// due ads on a thread of the SDKs' own.
    void Frame() {
        engine->Tick(kFrame);
        std::thread([this] {
            sdk::sim::ManualScheduler& manual = *sims->Manual();
            manual.RunFor(kFrame);
            fullScreen.CloseDue(manual.Now());
        }).join();
    }
    /// Frames for `seconds`.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }

    TempDir m_dir;
    MemoryPreferenceStore prefs;
    java::HeadlessToastPresenter toasts;
    sdk::sim::HeadlessBannerPresenter banners;
    RecordingFullScreen fullScreen{[this] { return sims ? sims->Manual()->Now() : 0.0; }};
    ProgressionRecorder analytics;
    std::unique_ptr<sdk::sim::Simulators> sims;
    std::unique_ptr<Engine> engine;

private:
    int m_saves = 0;
    java::HeadlessWifiPickerPresenter m_wifi;
    std::shared_ptr<java::AndroidEmulation> m_java;
    std::shared_ptr<java::JavaRuntime> m_previousJava;
};

}  // namespace lh::test
