/*
 * Turns analytics calls into JSON lines and plays the arrival of the remote configuration from the
 * settings. Calls check their input, and those for progression, errors and impressions ask Core
 * whether Initialize has run; Core::Write then stamps the fields and appends them. Initialize also
 * posts the arrival task, which sets the ready flag and then raises the update event. Flags and
 * dimensions are shared under Core's mutex, while scheduled tasks and ad handlers must first pass
 * Core's gate, which the destructor closes. Impression subscriptions may be made before
 * Initialize, but what they report until then is dropped.
 */
#include "platform/sdk/sim/GameAnalyticsSim.hpp"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"
#include "platform/sdk/sim/JsonlWriter.hpp"

namespace lh::sdk::sim {

using gameanalytics::ProgressionStatus;

namespace {

// Both limits count bytes and are inclusive: a progression name of 64 passes, one of 65 is
// refused.
constexpr std::size_t kMaxProgressionLength = 64;
constexpr std::size_t kMaxDimensionLength = 32;

// Why `name` is not a valid progression name, or empty when it is.
std::string ProgressionProblem(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > kMaxProgressionLength)
        return "is longer than " + std::to_string(kMaxProgressionLength) + " characters";
    // Tests byte by byte against ASCII ranges, independent of the locale, so a letter outside
    // ASCII is refused. "World 1" passes, while "World/1" gives "holds the character '/'".
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') ||
                             std::string_view(" -_.()!?").find(c) != std::string_view::npos;
        if (!allowed) return "holds the character '" + std::string(1, c) + "'";
    }
    return {};
}

std::string_view SeverityOf(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "critical";
    }
    // Reached by a value outside the four cases, which then counts as an error.
    return "error";
}

}  // namespace

// Held through a shared_ptr so that ad handlers can keep a weak_ptr: a handler still subscribed
// after destruction finds nothing to lock and returns.
struct GameAnalyticsSim::Core {
    Core(const GameAnalyticsSimSettings& s, bool off, const std::filesystem::path& dir,
         SimScheduler& sch, Max* m, GameAnalyticsSim& o)
        : settings(s), offline(off), writer(dir / kRecordsFile), scheduler(sch), max(m), owner(o) {}

    // A constant copy, so it can be read without the mutex.
    const GameAnalyticsSimSettings settings;
    std::atomic<bool> offline;  // atomic: switched by the app, read by the configuration's arrival
    JsonlWriter writer;         // thread-safe on its own
    SimScheduler& scheduler;
    Max* const max;
    GameAnalyticsSim& owner;  // reached only through a pass of the gate, so never after destruction
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();

    // Guards every member below: the game, the kit and SDK threads (impressions) call in.
    mutable std::mutex mutex;
    // Goes from false to true once and never back, so a call that passed Accepting may write its
    // record after the lock is released.
    bool initialized = false;
    bool remoteReady = false;
    // The current custom dimensions; empty means unset.
    std::string dimension01;
    std::string dimension02;
    bool maxSubscribed = false;
    std::vector<std::function<void()>> unsubscribers;  // undo the MAX subscriptions

    // The stamps go in first and ordered_json keeps insertion order, so each line starts with
    // time, clock and type. A field bearing one of those names would overwrite the stamp. The
    // mutex is not taken here, and callers release it before the file is written.
    void Write(const std::string& type, const nlohmann::ordered_json& fields) {
        nlohmann::ordered_json record;
        record["time"] = UtcTimestamp();
        // Seconds on the SDK clock: the game's clock in headless runs, where wall time races.
        record["clock"] = scheduler.Now();
        record["type"] = type;
        for (const auto& [key, value] : fields.items()) record[key] = value;
        writer.Append(record);
    }

    // False (with a log line) before Initialize.
    bool Accepting(const std::string& what) const {
        std::lock_guard lock(mutex);
        if (!initialized)
            Log::Debug("GameAnalytics: " + what + " dropped: the SDK is not initialized");
        return initialized;
    }

    // Being offline is polled, not signalled: each attempt that finds the app offline posts
    // another after the same delay. With a delay of 2 seconds and the app back online at second 5,
    // the attempts at 2 and 4 fail and the one at 6 delivers.
    void ArriveRemoteConfigs() {
        if (offline) {
            scheduler.Post(settings.remoteConfigsReadyDelay,
                           CallbackGate::Guard(gate, [this] { ArriveRemoteConfigs(); }),
                           "GameAnalytics remote configuration retried (offline)");
            return;
        }
        {
            std::lock_guard lock(mutex);
            remoteReady = true;
        }
        // Raised after the lock is released, because a handler may well call IsRemoteConfigsReady
        // or read a value, and both take this non-recursive mutex. The flag is set first so that
        // such a handler sees the new values.
        owner.OnRemoteConfigsUpdatedEvent.Raise();
    }

    void RecordImpression(nlohmann::ordered_json fields) {
        if (!Accepting("an ad impression")) return;
        Write("impression", fields);
    }
};

GameAnalyticsSim::GameAnalyticsSim(const GameAnalyticsSimSettings& settings, bool offline,
                                   std::filesystem::path dataDir, SimScheduler& scheduler, Max* max)
    : m_core(std::make_shared<Core>(settings, offline, dataDir, scheduler, max, *this)) {}

GameAnalyticsSim::~GameAnalyticsSim() {
    // Closed before anything else, so that tasks and ad handlers arriving from here on are turned
    // away while the members are still intact.
    m_core->gate->Close();
    std::vector<std::function<void()>> unsubscribers;
    {
        std::lock_guard lock(m_core->mutex);
        // Moved out so that the unsubscribing runs without the mutex, which impression handlers
        // take through Accepting.
        std::swap(unsubscribers, m_core->unsubscribers);
    }
    for (auto& unsubscribe : unsubscribers) unsubscribe();
}

void GameAnalyticsSim::Initialize() {
    {
        // Test and set share one lock, so of two threads calling at once just one writes the init
        // record and starts the arrival.
        std::lock_guard lock(m_core->mutex);
        if (m_core->initialized) {
            Log::Debug("GameAnalytics: Initialize called again; ignored");
            return;
        }
        m_core->initialized = true;
    }
    m_core->Write("init", nlohmann::ordered_json::object());
    // A raw pointer is enough: the task runs only through the gate, which is closed before Core
    // can go away.
    Core* core = m_core.get();
    m_core->scheduler.Post(
        m_core->settings.remoteConfigsReadyDelay,
        CallbackGate::Guard(m_core->gate, [core] { core->ArriveRemoteConfigs(); }),
        "GameAnalytics remote configuration arrives");
}

void GameAnalyticsSim::NewProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                           std::string_view progression02) {
    // Names the event in the log lines below, for example "progression event World 1:Level 2", or
    // without the colon when there is no second part.
    const std::string what = "progression event " + std::string(progression01) +
                             (progression02.empty() ? "" : ":" + std::string(progression02));
    if (status == ProgressionStatus::Undefined) {
        Log::Warning("GameAnalytics: " + what + " refused: its status is Undefined");
        return;
    }
    if (const std::string problem = ProgressionProblem(progression01); !problem.empty()) {
        Log::Warning("GameAnalytics: " + what + " refused: progression01 " + problem);
        return;
    }
    // An empty second part means there is none, so it skips the check that would refuse it as
    // empty.
    if (!progression02.empty()) {
        if (const std::string problem = ProgressionProblem(progression02); !problem.empty()) {
            Log::Warning("GameAnalytics: " + what + " refused: progression02 " + problem);
            return;
        }
    }
    // Asked after the name checks, so a malformed event gets its warning even before Initialize.
    if (!m_core->Accepting(what)) return;
    nlohmann::ordered_json fields;
    fields["status"] = std::string(gameanalytics::ProgressionStatusName(status));
    fields["progression01"] = std::string(progression01);
    if (!progression02.empty()) fields["progression02"] = std::string(progression02);
    {
        // The dimensions are those set at the moment of the event. They are copied under the lock,
        // and unset ones leave no field in the record.
        std::lock_guard lock(m_core->mutex);
        if (!m_core->dimension01.empty()) fields["custom01"] = m_core->dimension01;
        if (!m_core->dimension02.empty()) fields["custom02"] = m_core->dimension02;
    }
    m_core->Write("progression", fields);
}

namespace {

// Shared by both setters; index 1 picks the first dimension and any other index the second. A
// refused value leaves the previous one in force, and an empty value passes the length check and
// clears the dimension.
void SetDimension(GameAnalyticsSim::Core& core, int index, std::string_view value) {
    if (value.size() > kMaxDimensionLength) {
        Log::Warning("GameAnalytics: custom dimension " + std::to_string(index) + " value \"" +
                     std::string(value) + "\" refused: longer than " +
                     std::to_string(kMaxDimensionLength) + " characters");
        return;
    }
    {
        std::lock_guard lock(core.mutex);
        (index == 1 ? core.dimension01 : core.dimension02) = std::string(value);
    }
    core.Write("dimension", {{"index", index}, {"value", std::string(value)}});
}

}  // namespace

void GameAnalyticsSim::SetCustomDimension01(std::string_view value) {
    SetDimension(*m_core, 1, value);
}

void GameAnalyticsSim::SetCustomDimension02(std::string_view value) {
    SetDimension(*m_core, 2, value);
}

// Only raises the event; the ready flag and the values stay as they are.
void GameAnalyticsSim::RemoteConfigsUpdated() { OnRemoteConfigsUpdatedEvent.Raise(); }

bool GameAnalyticsSim::IsRemoteConfigsReady() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->remoteReady;
}

std::string GameAnalyticsSim::GetRemoteConfigsValueAsString(std::string_view key,
                                                            std::string_view defaultValue) const {
    std::lock_guard lock(m_core->mutex);
    // Until the arrival even a configured key gives the default; afterwards just keys missing from
    // the settings do.
    if (!m_core->remoteReady) return std::string(defaultValue);
    auto it = m_core->settings.remoteConfigs.find(std::string(key));
    return it == m_core->settings.remoteConfigs.end() ? std::string(defaultValue) : it->second;
}

void GameAnalyticsSim::SubscribeAdMobImpressions(std::string_view adUnitId,
                                                 admob::BannerView& view) {
    // A weak pointer, so a subscription left on the view does not keep Core alive. The unit is
    // copied into a string because the caller's view need not outlast this call.
    std::weak_ptr<Core> weak = m_core;
    view.OnAdPaid.Subscribe([weak, unit = std::string(adUnitId)](const admob::AdValue& value) {
        auto core = weak.lock();
        if (!core) return;
        // Two checks are needed: the locked pointer keeps Core's memory valid during the handler,
        // and the pass shows that destruction has not closed the gate.
        if (auto pass = core->gate->Enter()) {
            core->RecordImpression({{"network", "admob"},
                                    {"adUnitId", unit},
                                    {"adFormat", "banner"},
                                    {"valueMicros", value.valueMicros},
                                    {"currency", value.currencyCode}});
        }
    });
}

void GameAnalyticsSim::SubscribeAdMobImpressions(std::string_view adUnitId,
                                                 admob::FullScreenAd& ad) {
    // The format is settled once, at subscription, from the ad's dynamic type; a type that is none
    // of the three keeps "fullscreen".
    std::string format = "fullscreen";
    if (dynamic_cast<admob::InterstitialAd*>(&ad))
        format = "interstitial";
    else if (dynamic_cast<admob::RewardedAd*>(&ad))
        format = "rewarded";
    else if (dynamic_cast<admob::AppOpenAd*>(&ad))
        format = "app_open";
    std::weak_ptr<Core> weak = m_core;
    ad.OnAdPaid.Subscribe(
        [weak, unit = std::string(adUnitId), format](const admob::AdValue& value) {
            auto core = weak.lock();
            if (!core) return;
            if (auto pass = core->gate->Enter()) {
                core->RecordImpression({{"network", "admob"},
                                        {"adUnitId", unit},
                                        {"adFormat", format},
                                        {"valueMicros", value.valueMicros},
                                        {"currency", value.currencyCode}});
            }
        });
}

void GameAnalyticsSim::SubscribeMaxImpressions() {
    Max* max = m_core->max;
    if (!max) {
        Log::Error("GameAnalytics: MAX impression tracking asked for, but there is no MAX SDK");
        return;
    }
    {
        std::lock_guard lock(m_core->mutex);
        // The flag is set before subscribing, so a repeated or simultaneous call cannot add a
        // second set of handlers and record each impression twice.
        if (m_core->maxSubscribed) return;
        m_core->maxSubscribed = true;
    }
    std::weak_ptr<Core> weak = m_core;
    // One handler serves all three formats, since the ad info itself carries the format.
    auto handler = [weak](const std::string& adUnitId, const max::AdInfo& info) {
        auto core = weak.lock();
        if (!core) return;
        if (auto pass = core->gate->Enter()) {
            nlohmann::ordered_json fields{
                {"network", "max"}, {"adUnitId", adUnitId}, {"adFormat", info.adFormat}};
            // An absent network name is written as JSON null, so the field is present in each MAX
            // record.
            fields["networkName"] =
                info.networkName ? nlohmann::ordered_json(*info.networkName) : nullptr;
            fields["revenue"] = info.revenue;
            fields["placement"] = info.placement;
            core->RecordImpression(std::move(fields));
        }
    };
    const auto banner = max->Banner.OnAdRevenuePaidEvent.Subscribe(handler);
    const auto interstitial = max->Interstitial.OnAdRevenuePaidEvent.Subscribe(handler);
    const auto rewarded = max->Rewarded.OnAdRevenuePaidEvent.Subscribe(handler);
    // Locked only now, so the Subscribe calls above run without the mutex. The subscription ids
    // are kept for the destructor.
    std::lock_guard lock(m_core->mutex);
    m_core->unsubscribers.push_back([max, banner, interstitial, rewarded] {
        max->Banner.OnAdRevenuePaidEvent.Unsubscribe(banner);
        max->Interstitial.OnAdRevenuePaidEvent.Unsubscribe(interstitial);
        max->Rewarded.OnAdRevenuePaidEvent.Unsubscribe(rewarded);
    });
}

void GameAnalyticsSim::HandleLog(std::string_view logString, std::string_view stackTrace,
                                 LogLevel type) {
    if (!m_core->Accepting("an error log")) return;
    // The cut counts bytes and may split a multi-byte character; the writer then puts U+FFFD in
    // place of the broken part. The stack trace is kept whole.
    std::string message(logString.substr(0, kMaxErrorMessageLength));
    m_core->Write("error", {{"severity", std::string(SeverityOf(type))},
                            {"message", std::move(message)},
                            {"stackTrace", std::string(stackTrace)}});
}

// Takes effect at the next arrival attempt. Going offline after the configuration has arrived does
// not withdraw it.
void GameAnalyticsSim::SetOffline(bool offline) { m_core->offline = offline; }

bool GameAnalyticsSim::IsInitialized() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->initialized;
}

}  // namespace lh::sdk::sim
