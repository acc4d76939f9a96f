#pragma once
// The kit's revenue reporter: every paid impression of either network becomes one Firebase
// Analytics "ad_impression" event. It also keeps the placement of the current full-screen show.

#include <string>
#include <string_view>
#include <vector>

#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdImpressionData.hpp"
#include "ads/networks/AdNetwork.hpp"
#include "ads/networks/AnalyticsType.hpp"
#include "platform/sdk/AdMob.hpp"
#include "platform/sdk/Max.hpp"

namespace lh {

/// Static reporter; its state belongs to the running engine. Main thread only: the adapters
/// call it from actions on the main-thread queue.
class AnalyticsManager {
public:
    /// The placement of the full-screen ad being shown, as the game named it; "none" before the
    /// first show. Written by the ads manager's show operations, read by the revenue reports and
    /// by the main-thread queue's error line.
    static std::string& PlacementName();

    /// Reports one paid AdMob impression: `admobAd` is its paid value (null: missing), `data`
    /// the unit id and format of its request. Dropped without a trace when the value is missing,
    /// Firebase has not finished its start-up or the Firebase SDK is unavailable.
    static void ReportRevenue_Admob(const sdk::admob::AdValue* admobAd,
                                    const AdImpressionData& data);
    /// Reports one paid MAX impression of `format` (null `maxAd`: missing), with the same guard.
    /// An ad info without a network name or without waterfall information throws
    /// std::invalid_argument before anything is sent.
    static void ReportRevenue_Applovin(const sdk::max::AdInfo* maxAd, AdFormat format);

    /// An interstitial or rewarded ad has been seen: writes {"<format>":"<placement>"} to the
    /// engine's debug log; `network` has no effect. No analytics service receives it.
    static void ReportPlacementEvent(AdNetwork network, AdFormat format);
    /// A custom event: `data` as nested JSON ({"p":{"q":"r"}} for p, q, r) to the engine's debug
    /// log; empty data is a warning. No analytics service receives it.
    static void ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data);

private:
    /// "Bidding" or "Waterfall" for a network the kit knows, else the name in lower case.
    static std::string GetMaxNetworkType(std::string_view NetworkName);
};

}  // namespace lh
