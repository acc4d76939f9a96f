#pragma once
// GameAnalytics on the desktop: progression events, custom dimensions, ad impressions and error
// logs are appended to analytics/gameanalytics.jsonl in the data directory; the remote
// configuration comes from the settings once its ready delay has passed.

#include <filesystem>
#include <memory>

#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/Max.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

namespace lh::sdk::sim {

/// Simulated GameAnalytics. Thread-safe; nothing runs after destruction. `max` (may be null)
/// and the scheduler must outlive it. Records sent before Initialize are dropped with a line in
/// the log, as the real SDK drops them.
class GameAnalyticsSim final : public GameAnalytics {
public:
    /// The records file, relative to the data directory.
    static constexpr const char* kRecordsFile = "analytics/gameanalytics.jsonl";
    /// Longest error message kept; longer ones are cut.
    static constexpr std::size_t kMaxErrorMessageLength = 8192;

    /// Records into `dataDir`/kRecordsFile; MAX impressions come from `max`.
    GameAnalyticsSim(const GameAnalyticsSimSettings& settings, bool offline,
                     std::filesystem::path dataDir, SimScheduler& scheduler, Max* max);
    /// Nothing runs once this returns and the MAX subscriptions are gone; not copyable.
    ~GameAnalyticsSim() override;
    GameAnalyticsSim(const GameAnalyticsSim&) = delete;
    GameAnalyticsSim& operator=(const GameAnalyticsSim&) = delete;

    /// Starts; the remote configuration arrives after its ready delay.
    void Initialize() override;
    /// A "progression" record with the current dimensions, or a refusal in the log.
    void NewProgressionEvent(gameanalytics::ProgressionStatus status,
                             std::string_view progression01,
                             std::string_view progression02) override;
    using GameAnalytics::NewProgressionEvent;
    /// A "dimension" record; at most 32 characters, empty clears.
    void SetCustomDimension01(std::string_view value) override;
    void SetCustomDimension02(std::string_view value) override;
    /// The remote configuration: the settings' values once ready.
    void RemoteConfigsUpdated() override;
    bool IsRemoteConfigsReady() const override;
    std::string GetRemoteConfigsValueAsString(std::string_view key,
                                              std::string_view defaultValue) const override;
    /// Each paid impression becomes an "impression" record.
    void SubscribeAdMobImpressions(std::string_view adUnitId, admob::BannerView& view) override;
    void SubscribeAdMobImpressions(std::string_view adUnitId, admob::FullScreenAd& ad) override;
    void SubscribeMaxImpressions() override;
    /// An "error" record; an exception counts as critical.
    void HandleLog(std::string_view logString, std::string_view stackTrace, LogLevel type) override;

    /// While offline the remote configuration does not arrive; it comes once online again.
    void SetOffline(bool offline);
    /// True after Initialize.
    bool IsInitialized() const;

    /// The state that outlives calls (for the subscriptions in the source).
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
