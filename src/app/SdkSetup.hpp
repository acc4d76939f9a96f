#pragma once
// The SDKs of one run: the simulators behind the AdMob, MAX, UMP, Firebase and GameAnalytics
// interfaces and the Java bridge's Android emulation, handed to the engine for the kit.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/sim/Simulators.hpp"

namespace lh {

class Engine;

namespace java {
class JavaRuntime;
class ToastPresenter;
class WifiPickerPresenter;
}  // namespace java

/// What a window gives the SDKs to show themselves; null members fall back to headless ones.
struct SdkPresenters {
    sdk::sim::SimPresenters sim;
    java::ToastPresenter* toasts = nullptr;
    java::WifiPickerPresenter* wifiPicker = nullptr;
};

/// Builds the simulators and the Android emulation and registers them with an engine. Outlives
/// the engine it serves (the engine is destroyed first, so nothing calls a gone SDK).
class SdkSetup {
public:
    /// Reads `simFile` when given (defaults otherwise); false with `error` naming file and key.
    static bool LoadSettings(const std::optional<std::filesystem::path>& simFile, bool offline,
                             sdk::sim::SimSettings& out, std::string& error);

    /// With `manualClock` the simulators run on a clock the caller moves (replays: in step
    /// with the frames, so a run repeats exactly).
    SdkSetup(const sdk::sim::SimSettings& settings, const std::filesystem::path& dataDir,
             SdkPresenters presenters = {}, bool manualClock = false);
    ~SdkSetup();
    SdkSetup(const SdkSetup&) = delete;
    SdkSetup& operator=(const SdkSetup&) = delete;

    /// Points the engine's SdkServices at the simulators, and the device's app-state and
    /// screen-size notifications at the simulators (AdMob's app state, adaptive sizes).
    void Attach(Engine& engine);
    /// Most callbacks one AdvanceClock releases; the rest wait for the next.
    static constexpr std::size_t kMaxReleasesPerAdvance = 10000;

    /// With the manual clock: moves it by `seconds`, the callbacks that fall due released in
    /// order on a thread of their own (the real SDKs answer off the main thread). Main thread,
    /// between frames. In real time: nothing. At most kMaxReleasesPerAdvance callbacks run,
    /// the clock then stopping at the last; a negative or non-finite `seconds` is an error
    /// line and no move.
    void AdvanceClock(double seconds);
    sdk::sim::Simulators& simulators() { return *m_simulators; }

private:
    std::unique_ptr<java::ToastPresenter> m_headlessToasts;
    std::unique_ptr<java::WifiPickerPresenter> m_headlessWifi;
    std::shared_ptr<java::JavaRuntime> m_java;
    std::shared_ptr<java::JavaRuntime> m_previousJava;
    std::unique_ptr<sdk::sim::Simulators> m_simulators;
};

}  // namespace lh
