#pragma once
// Application and device services: frame rate, screen, links, language, network, memory, quit,
// vibration and the seeded random generator. One per engine; main thread only.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace lh {

/// How the screen is held; the desktop back-end reads it to shape its window.
enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

/// How the internet can be reached, as the game asks it.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

/// The kind of device the app runs on; it decides what the platform offers the player.
enum class DeviceType {
    /// A computer with windows: the app offers its own way out, links open in a web browser.
    Desktop,
    /// A phone or tablet: the system ends apps, store links open the store's app.
    Handheld
};

/// What the runner decides about the device before the engine starts.
struct DeviceSettings {
    /// The kind of device; the desktop and headless back-ends run as a Desktop.
    DeviceType type = DeviceType::Desktop;
    /// The app's package identifier, used in store links.
    std::string packageIdentifier = "com.ledgehop.game";
    /// True for `--development` or a Debug build.
    bool developmentBuild = false;
    /// Seed of the random generator; a headless run is a pure function of it.
    std::uint32_t seed = std::mt19937::default_seed;
    /// true for `--online`, false for `--offline`, empty to probe the network interfaces.
    std::optional<bool> internetOverride;
    /// Where the total system memory is read from.
    std::filesystem::path meminfoPath = "/proc/meminfo";
};

/// The engine's application and device services. Not thread-safe: main thread only, except
/// QuitRequested, which any thread may read.
class Device {
  public:
    /// SetSleepTimeout: the screen never dims while the app runs.
    static constexpr int kNeverSleep = -1;
    /// SetSleepTimeout: the screen follows the system's own setting.
    static constexpr int kSystemSetting = -2;
    /// TargetFrameRate when none was asked for.
    static constexpr int kDefaultFrameRate = 60;
    /// SetTargetFrameRate: the platform's own pace (vsync on the desktop).
    static constexpr int kPlatformFrameRate = -1;

    /// Starts with `settings`; the generator is seeded from settings.seed.
    explicit Device(DeviceSettings settings = {});

    /// Frames per second the engine aims at; kPlatformFrameRate (or any value below 1) means
    /// the platform's default.
    void SetTargetFrameRate(int framesPerSecond);
    /// Frames per second asked for, or kPlatformFrameRate; 60 by default.
    int TargetFrameRate() const { return m_targetFrameRate; }

    /// Seconds of inactivity before the screen sleeps, or kNeverSleep / kSystemSetting; other
    /// values below 1 are refused with a warning.
    void SetSleepTimeout(int seconds);
    /// The sleep timeout asked for; kSystemSetting by default.
    int SleepTimeout() const { return m_sleepTimeout; }

    /// Asks the platform to hold the screen this way.
    void SetScreenOrientation(ScreenOrientation orientation) { m_orientation = orientation; }
    /// The orientation asked for; LandscapeLeft by default.
    ScreenOrientation GetScreenOrientation() const { return m_orientation; }

    /// Opens a web address (or a store link) with the system's opener, without waiting for it.
    /// Refuses, with a warning, an empty address, one with control characters or one that
    /// starts with '-' (it would reach the opener as an option). False when refused or when
    /// the opener could not be started.
    bool OpenUrl(std::string_view url);
    /// Replaces the opener (tests, other platforms); it gets the checked address and answers
    /// whether it started. An empty function restores the default (`xdg-open`).
    void SetUrlOpener(std::function<bool(std::string_view)> opener);
    /// Starts `program` with `argument` as its one and only argument (PATH is searched, no
    /// shell is involved), does not wait for it, and reaps it when it ends. False, with a
    /// warning, when it cannot be started.
    static bool SpawnDetached(const std::string& program, std::string_view argument);

    /// The app's package identifier ("com.ledgehop.game" unless the settings say otherwise).
    const std::string& PackageIdentifier() const { return m_settings.packageIdentifier; }

    /// English name of the user's language, from LC_ALL, LC_MESSAGES, then LANG.
    std::string_view SystemLanguage() const;
    /// English name of the language of a locale such as "de_DE.UTF-8" ("German"); "C", "POSIX"
    /// and "" give "English"; a language outside the table gives "Unknown".
    static std::string_view LanguageFromLocale(std::string_view locale);

    /// Reachability by the override when one is set, else ReachableViaLocalAreaNetwork when a
    /// non-loopback interface with an address is up and running, else NotReachable.
    NetworkReachability InternetReachability() const;
    /// Forces the answer of InternetReachability (true: reachable); empty: probe again.
    void SetInternetOverride(std::optional<bool> reachable) {
        m_settings.internetOverride = reachable;
    }
    /// The probe's rule for one interface address: `flags` as in ifaddrs (IFF_*), `family` of
    /// its address (AF_*); true when it can carry internet traffic.
    static bool IsUsableInterface(unsigned flags, int family);

    /// Total system memory in megabytes (MemTotal / 1024); 0, with one warning, when it cannot
    /// be read.
    int SystemMemoryMB() const;
    /// MemTotal in kilobytes from the text of /proc/meminfo; empty when absent or malformed.
    static std::optional<std::int64_t> ParseMemTotalKB(std::string_view meminfo);

    /// True in a development build (`--development` or a Debug build).
    bool IsDevelopmentBuild() const { return m_settings.developmentBuild; }

    /// The kind of device the app runs on.
    DeviceType Type() const { return m_settings.type; }
    /// True where an app offers the player its own way to quit (a desktop); false on a
    /// handheld, whose system decides when apps end.
    bool SupportsQuit() const { return m_settings.type == DeviceType::Desktop; }
    /// True where "market://" store links open the store's own app (a handheld); elsewhere only
    /// the store's web page can be opened.
    bool HasStoreApp() const { return m_settings.type == DeviceType::Handheld; }

    /// Asks the runner to end the app after the current frame.
    void Quit() { m_quitRequested.store(true); }
    /// True once Quit was called. Safe from any thread.
    bool QuitRequested() const { return m_quitRequested.load(); }

    /// Vibrates the device once (a short rumble on a gamepad on the desktop).
    void Vibrate();
    /// Replaces what Vibrate does; an empty function makes it do nothing.
    void SetVibrator(std::function<void()> vibrator) { m_vibrator = std::move(vibrator); }
    /// Number of Vibrate calls so far.
    int VibrateCount() const { return m_vibrateCount; }

    /// The back-end says the app came to the foreground (true) or went to the background
    /// (false: the window lost the focus or was minimised). Only a change reaches the app-state
    /// listener. The app starts in the foreground.
    void NotifyAppState(bool foreground);
    /// True while the app is in the foreground.
    bool InForeground() const { return m_foreground; }
    /// Times the app went to the background so far. A minimised window runs no frames until it
    /// is back, so a behaviour that must react to a stay in the background compares this count
    /// between frames instead of reading InForeground.
    int BackgroundCount() const { return m_backgroundCount; }
    /// Hears every change of the app state (the platform's SDKs are told through it); an empty
    /// function removes it.
    void SetAppStateListener(std::function<void(bool foreground)> listener) {
        m_appStateListener = std::move(listener);
    }
    /// The back-end says the screen (the window) is `width` x `height` density-independent
    /// pixels; only a change reaches the screen-size listener. Sizes below 1 are ignored.
    void NotifyScreenSize(int width, int height);
    /// Hears every change of the screen's size in dp; an empty function removes it.
    void SetScreenSizeListener(std::function<void(int width, int height)> listener) {
        m_screenSizeListener = std::move(listener);
    }

    /// Restarts the random sequence from `seed`.
    void Seed(std::uint32_t seed) { m_random.seed(seed); }
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when max <= min.
    int RandomRange(int minInclusive, int maxExclusive);
    /// Uniform float between the two bounds, both included.
    float RandomRange(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1], both included.
    float RandomValue();

  private:
    DeviceSettings m_settings;
    int m_targetFrameRate = kDefaultFrameRate;
    int m_sleepTimeout = kSystemSetting;
    ScreenOrientation m_orientation = ScreenOrientation::LandscapeLeft;
    std::function<bool(std::string_view)> m_urlOpener;
    std::atomic<bool> m_quitRequested{false};
    std::function<void()> m_vibrator;
    int m_vibrateCount = 0;
    bool m_foreground = true;
    int m_backgroundCount = 0;
    std::function<void(bool)> m_appStateListener;
    int m_screenWidthDp = 0, m_screenHeightDp = 0;  // 0: not told yet
    std::function<void(int, int)> m_screenSizeListener;
    std::mt19937 m_random;
    mutable std::optional<int> m_memoryMB;  // read once: the total does not change
};

}  // namespace lh
