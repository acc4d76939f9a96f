/*
 * Turns an optional settings file into simulator settings, builds the Android emulation and the
 * simulators, and connects them to an engine. LoadSettings supplies what the constructor takes,
 * Attach then hands the simulators to the engine, and AdvanceClock moves a manual clock between
 * frames. The constructor replaces the installed Java runtime and the destructor puts the earlier
 * one back, so two setups must be destroyed in reverse order of creation.
 */
#include "app/SdkSetup.hpp"

#include <cmath>
#include <string>
#include <thread>

#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {
constexpr const char* kKitMaxMrecUnit = "ledgehop-sim-max-mrec";  // assets/prefabs/kit.json
}  // namespace

bool SdkSetup::LoadSettings(const std::optional<std::filesystem::path>& simFile, bool offline,
                            sdk::sim::SimSettings& out, std::string& error) {
    // Starting from defaults means a failed load leaves `out` holding defaults, not the caller's
    // old values.
    out = sdk::sim::SimSettings{};
    if (simFile) {
        auto loaded = sdk::sim::LoadSimSettings(*simFile);
        if (!loaded) {
            error = loaded.error;
            return false;
        }
        out = *loaded.settings;
    }
    // The flag can only switch offline on; when it is false, the file's own setting stands.
    if (offline) out.offline = true;
    // The kit prefab's MAX MREC unit: MAX tells MRECs from banners only by unit id.
    if (out.max.mrecAdUnits.empty()) out.max.mrecAdUnits.push_back(kKitMaxMrecUnit);
    return true;
}

SdkSetup::SdkSetup(const sdk::sim::SimSettings& settings, const std::filesystem::path& dataDir,
                   SdkPresenters presenters, bool manualClock) {
    java::ToastPresenter* toasts = presenters.toasts;
    if (!toasts) {
        // The fallback is kept in a member because the emulation receives the presenter by
        // reference.
        m_headlessToasts = std::make_unique<java::HeadlessToastPresenter>();
        toasts = m_headlessToasts.get();
    }
    java::WifiPickerPresenter* wifi = presenters.wifiPicker;
    if (!wifi) {
        m_headlessWifi = std::make_unique<java::HeadlessWifiPickerPresenter>();
        wifi = m_headlessWifi.get();
    }
    m_java = std::make_shared<java::AndroidEmulation>(dataDir, *toasts, *wifi);
    m_previousJava = java::JavaRuntime::Install(m_java);
    m_simulators =
        std::make_unique<sdk::sim::Simulators>(settings, dataDir, presenters.sim, manualClock);
}

SdkSetup::~SdkSetup() {
    m_simulators.reset();  // joins the simulator threads before anything they use goes
    java::JavaRuntime::Install(m_previousJava);
}

void SdkSetup::Attach(Engine& engine) {
    auto& services = engine.Service<sdk::SdkServices>();
    services.admob = &m_simulators->AdMob();
    services.max = &m_simulators->Max();
    services.ump = &m_simulators->Ump();
    services.firebase = &m_simulators->Firebase();
    services.gameAnalytics = &m_simulators->GameAnalytics();
    // What the platform tells of the app and its screen reaches the SDKs as on a phone.
    sdk::sim::Simulators* sims = m_simulators.get();
    // The listeners hold a plain pointer to the simulators, so they must not fire once this setup
    // is gone.
    engine.device().SetAppStateListener([sims](bool foreground) {
        sims->AdMob().NotifyAppState(foreground ? sdk::admob::AppState::Foreground
                                                : sdk::admob::AppState::Background);
    });
    engine.device().SetScreenSizeListener(
        [sims](int width, int height) { sims->Ads().SetScreenSize(width, height); });
}

void SdkSetup::AdvanceClock(double seconds) {
    sdk::sim::ManualScheduler* clock = m_simulators->Manual();
    if (!clock) return;
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Error("SDK clock: cannot move by " + std::to_string(seconds) + " s; it stays");
        return;
    }
    // The target is fixed before anything is released. From 10.0 s with a move of 0.5 s it is
    // 10.5; if a callback due at 10.2 runs, the last step advances the remaining 0.3.
    const double target = clock->Now() + seconds;
    // The pending list is read afresh each time, so a callback scheduled by another one within the
    // same move is released too.
    auto due = [clock, target] {
        auto pending = clock->PendingCallbacks();
        return !pending.empty() && pending.front().due <= target;
    };
    std::size_t released = 0;
    // Checking first avoids starting a thread when nothing is due. The join makes the caller wait,
    // which also keeps the locals captured by reference alive.
    if (due())
        std::thread([&] {
            for (; released < kMaxReleasesPerAdvance && due(); ++released) clock->ReleaseNext();
        }).join();
    // Reaching the limit is an error only if more is due; exactly 10000 callbacks with none left
    // still go on to the final advance.
    if (released == kMaxReleasesPerAdvance && due()) {
        // Callbacks that re-arm themselves faster than the clock moves: the clock stops at
        // the last one released, the rest wait for the next move, and the frame goes on.
        Log::Error("SDK clock: " + std::to_string(released) +
                   " callbacks fell due in one move of " + std::to_string(seconds) +
                   " s; the rest wait for the next frame");
        return;
    }
    if (clock->Now() < target) clock->Advance(target - clock->Now());
}

}  // namespace lh
