#pragma once
// The tunables of every simulator, with defaults under which every ad format fills within a
// second, and their loading from a `--sim FILE` JSON file. Durations are seconds of simulated
// time; under the realtime scheduler a simulated second lasts `timeScale` real seconds.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"

namespace lh::sdk::sim {

/// Probabilities (0 to 1) of the faults of one ad format, drawn anew for each load or show
/// (full-screen faults) or for each view when the app goes to the background (view faults).
struct AdFaults {
    double loadError = 0;         ///< a load answers an internal error instead of an ad
    double neverAnswer = 0;       ///< a load never answers
    double showFailure = 0;       ///< a full-screen show fails
    double rewardAfterClose = 0;  ///< rewarded only: the reward arrives after the closed event
    double rewardNever = 0;       ///< rewarded only: watched to the end, yet no reward arrives
    double latePaid = 0;          ///< the paid event waits until the next full-screen show began
    double paidAfterClose = 0;    ///< the paid event arrives paidGap seconds after the close
    double duplicateEvents = 0;   ///< every event of the show is raised twice
    /// Full-screen: the app going to the background during the show loses all of the show's
    /// later events (the ad is gone when the app returns). Views: the view leaves the screen
    /// when the app goes to the background and stays off until it is shown again.
    double lostOnBackground = 0;
    double showWhenHidden = 0;  ///< views: a hidden view puts itself on the screen when it loads
};

/// How one ad format of one network behaves.
struct AdFormatSettings {
    double fillRate = 1.0;           ///< chance that a load brings an ad (else no-fill)
    double loadLatency = 0.4;        ///< seconds from a load to its answer
    double loadJitter = 0.2;         ///< seconds; each latency is drawn evenly within +- this
    double expiry = 3600;            ///< full-screen: seconds a loaded ad stays showable
    double showDuration = 5;         ///< full-screen: seconds the ad runs before it may close
    double refreshInterval = 30;     ///< banner-type: seconds between loads under auto-refresh
    double rewardGap = 0;            ///< rewarded: seconds between the reward and the close
    double paidGap = 1;              ///< seconds from the close to a paidAfterClose paid event
    std::int64_t paidMicros = 1000;  ///< AdMob: value of one impression in micro-units
    double revenue = 0.001;          ///< MAX: revenue of one impression in US dollars
    AdFaults faults;
};

/// The AdMob side of the ad service.
struct AdMobSimSettings {
    double initLatency = 0.3;          ///< seconds from Initialize to its completion
    std::string currencyCode = "USD";  ///< of every paid value
    /// The formats; their defaults differ in latency, duration and value.
    AdFormatSettings banner, mrec, interstitial, rewarded, appOpen;
    /// The defaults.
    AdMobSimSettings();
};

/// The MAX side of the ad service.
struct MaxSimSettings {
    double initLatency = 0.3;  ///< seconds from InitializeSdk to the initialized event
    /// Networks that serve MAX ads; each ad draws one.
    std::vector<std::string> networkNames = {"AppLovin", "Google AdMob", "Unity Ads"};
    std::string waterfallName = "Default Waterfall";  ///< of every MAX ad
    std::string waterfallTestName = "control";        ///< of every MAX ad
    /// Ad units whose banner-type views are MRECs (300 x 250, the mrec settings).
    std::vector<std::string> mrecAdUnits;
    /// The formats; their defaults differ in latency, duration and value.
    AdFormatSettings banner, mrec, interstitial, rewarded;
    /// The defaults.
    MaxSimSettings();
};

/// The consent service.
struct ConsentSimSettings {
    bool eea = true;               ///< the user is in the European Economic Area
    double updateLatency = 0.3;    ///< seconds until an update answers
    bool formAvailable = true;     ///< a form is configured for EEA users
    double formLoadLatency = 0.3;  ///< seconds until a form load answers
    ConsentFormAnswer formAnswer = ConsentFormAnswer::Consent;  ///< headless answer
    double formShowDuration = 1.0;  ///< headless: seconds until the answer
    bool updateError = false;       ///< fault: every update answers an error
    bool neverAnswer = false;       ///< fault: updates and form loads never answer
    bool formLoadError = false;     ///< fault: every form load answers an error
    bool showError = false;         ///< fault: every form show answers an error
};

/// Firebase.
struct FirebaseSimSettings {
    /// What the dependency check answers, after how many seconds.
    firebase::DependencyStatus dependencyStatus = firebase::DependencyStatus::Available;
    double dependencyLatency = 0.2;
    bool collectionEnabled = true;  ///< collection before any SetAnalyticsCollectionEnabled
};

/// GameAnalytics.
struct GameAnalyticsSimSettings {
    /// The remote configuration: key to value.
    std::map<std::string, std::string> remoteConfigs;
    double remoteConfigsReadyDelay = 1.0;  ///< seconds from Initialize to the configuration
};

/// How headless presentation answers full-screen ads.
struct HeadlessSimSettings {
    /// Full-screen ads are watched to the end; when false they are closed halfway (a rewarded
    /// ad then pays nothing).
    bool watchToEnd = true;
};

/// Every simulator's settings.
struct SimSettings {
    std::uint64_t seed = 1;      ///< seed of the simulators' random draws
    double timeScale = 1.0;      ///< real seconds per simulated second
    bool offline = false;        ///< every load fails with a network error
    double eventLatency = 0.05;  ///< seconds before show, paid and state events arrive
    /// Screen size in density-independent pixels, for ad sizes: a 1280 x 720 window at 1.5
    /// pixels per dp, as the desktop overlays draw the views.
    int screenWidth = 853;
    int screenHeight = 480;
    /// Each simulator's own settings, under the same keys in the file.
    AdMobSimSettings admob;
    MaxSimSettings max;
    ConsentSimSettings consent;
    FirebaseSimSettings firebase;
    GameAnalyticsSimSettings gameAnalytics;
    HeadlessSimSettings headless;
};

/// Settings, or the reason there are none.
struct SimSettingsResult {
    /// The settings, when the file was good.
    std::optional<SimSettings> settings;
    /// Names the file and the key: `sim.json: key "admob.banner.fillRate": expected ...`.
    std::string error;
    /// True when there are settings.
    explicit operator bool() const { return settings.has_value(); }
};

/// The "realistic" preset: multi-second start-ups and loads with wide jitter, fill below 1,
/// ads that expire, occasional load errors, unanswered loads and show failures, rewards and
/// paid events that come after the close, slower events. The game must stay playable with it.
SimSettings RealisticSimSettings();

/// Reads `file`: the defaults (or the preset named by its "preset" key, "default" or
/// "realistic"), with every other key the file sets in their place. An unknown key, a value of
/// the wrong type or out of range, or malformed JSON is an error.
SimSettingsResult LoadSimSettings(const std::filesystem::path& file);
/// The same for JSON text; `source` names it in errors.
SimSettingsResult ParseSimSettings(std::string_view text, std::string_view source);

}  // namespace lh::sdk::sim
