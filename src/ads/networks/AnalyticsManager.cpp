/*
 * Turns paid impressions into Firebase events, and writes placement and custom events to the debug
 * log only. Both revenue reports take the same path: a missing ad or a Firebase that is not ready
 * ends them quietly, otherwise format, unit, value and currency become the parameters of one
 * LogEvent call. The placement lives in engine state and is read when a report runs, so it must be
 * set before then.
 */
#include "ads/networks/AnalyticsManager.hpp"

#include <array>
#include <stdexcept>
#include <utility>

#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

constexpr const char* kEventName = "ad_impression";
constexpr const char* kInitialPlacement = "none";
// A float, so that the division by it stays in single precision: 2500000 micros give 2.5 currency
// units.
constexpr float kMicrosPerUnit = 1000000.0f;

struct AnalyticsManagerState final : EngineService {
    std::string placementName = kInitialPlacement;
};

// MAX networks by how they sell: whole lower-case names only.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kMaxNetworkTypes = {{
    {"adcolony", "Bidding"},
    {"applovin", "Bidding"},
    {"applovin_exchange", "Bidding"},
    {"facebook", "Bidding"},
    {"google admob", "Bidding"},
    {"inmobi", "Bidding"},
    {"liftoff monetize", "Bidding"},
    {"mintegral", "Bidding"},
    {"pangle", "Bidding"},
    {"smaato", "Bidding"},
    {"smaato native", "Bidding"},
    {"tapjoy", "Bidding"},
    {"dt exchange", "Waterfall"},
    {"google ad manager", "Waterfall"},
    {"google ad manager native", "Waterfall"},
    {"google admob native", "Waterfall"},
    {"ironsource", "Waterfall"},
    {"unity ads", "Waterfall"},
}};

// ASCII only: the names and placements are code-given identifiers.
std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Interstitial and rewarded reports carry the placement; every other format says it has none.
sdk::firebase::Parameter PlacementParameter(AdFormat format) {
    // The placement is lowered only in the copy that is sent: "Level_End" goes out as "level_end"
    // and the stored name stays as the game wrote it.
    if (format == AdFormat::Interstitial || format == AdFormat::Rewarded)
        return {"ad_placement", ToLower(AnalyticsManager::PlacementName())};
    return {"no_placement", "nothing"};
}

// The Firebase SDK once its start-up finished, else null: then nothing is sent or kept.
sdk::Firebase* ReadyFirebase() {
    // The flag is tested before the SDK is touched. The pointer can still be null after that, so
    // callers test the result.
    if (!FirebaseReadiness::Flag().load()) return nullptr;
    return sdk::SdkServices::Current().firebase;
}

// Every string but the last opens an object keyed by itself; the last is the quoted value.
std::string NestedJson(const std::vector<std::string>& data) {
    // For p, q, r the loop writes {"p":{"q": and then come "r" and two closing braces. A single
    // string gives just its quoted value. The data must not be empty, since back() and size() - 1
    // both need an element.
    std::string out;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) out += "{\"" + data[i] + "\":";
    out += "\"" + data.back() + "\"";
    out.append(data.size() - 1, '}');
    return out;
}

}  // namespace

std::string& AnalyticsManager::PlacementName() {
    return Engine::Current().Service<AnalyticsManagerState>().placementName;
}

void AnalyticsManager::ReportRevenue_Admob(const sdk::admob::AdValue* admobAd,
                                           const AdImpressionData& data) {
    if (!admobAd) return;
    sdk::Firebase* firebase = ReadyFirebase();
    if (!firebase) return;

    const std::string format = ToString(data.Format);
    // Single precision on purpose: the reported value is the float quotient, widened.
    const float value = static_cast<float>(admobAd->valueMicros) / kMicrosPerUnit;
    const std::vector<sdk::firebase::Parameter> parameters = {
        {"ad_platform", "Admob"},
        {"ad_source", "Simple Admob"},
        {"ad_unit_name", format + "_" + data.AdUnit},
        {"ad_format", "Admob_" + format},
        {"value", static_cast<double>(value)},
        {"currency", admobAd->currencyCode},
        PlacementParameter(data.Format),
    };
    firebase->LogEvent(kEventName, parameters);
}

void AnalyticsManager::ReportRevenue_Applovin(const sdk::max::AdInfo* maxAd, AdFormat format) {
    if (!maxAd) return;
    sdk::Firebase* firebase = ReadyFirebase();
    if (!firebase) return;
    // These checks come after the Firebase guard, so an incomplete ad info throws only when the
    // report would really be sent. Both fields are dereferenced below.
    if (!maxAd->networkName)
        throw std::invalid_argument("MAX ad info of ad unit '" + maxAd->adUnitIdentifier +
                                    "' has no network name");
    if (!maxAd->waterfallInfo)
        throw std::invalid_argument("MAX ad info of ad unit '" + maxAd->adUnitIdentifier +
                                    "' has no waterfall information");

    const std::string formatName = ToString(format);
    // The unit name joins format, network type, test name and unit id, so for "Mintegral" its
    // second part is "Bidding", while ad_source keeps the network's own spelling. The revenue goes
    // out as MAX gives it, with no conversion from micros.
    const std::vector<sdk::firebase::Parameter> parameters = {
        {"ad_platform", "AppLovin"},
        {"ad_source", *maxAd->networkName},
        {"ad_unit_name", formatName + "_" + GetMaxNetworkType(*maxAd->networkName) + "_" +
                             maxAd->waterfallInfo->testName + "_" + maxAd->adUnitIdentifier},
        {"ad_format", "Applovin_" + formatName},
        {"value", maxAd->revenue},
        {"currency", "USD"},
        PlacementParameter(format),
    };
    firebase->LogEvent(kEventName, parameters);
}

void AnalyticsManager::ReportPlacementEvent(AdNetwork network, AdFormat format) {
    (void)network;
    // The placement is logged in its original case, unlike in the revenue events.
    Log::Debug("AnalyticsManager : placement event {\"" + ToString(format) + "\":\"" +
               PlacementName() + "\"}");
}

void AnalyticsManager::ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data) {
    // Guards NestedJson, which cannot take an empty list.
    if (data.empty()) {
        Log::Warning("AnalyticsManager : custom event " + ToString(type) + " without data");
        return;
    }
    Log::Debug("AnalyticsManager : custom event " + ToString(type) + " " + NestedJson(data));
}

// Lowering first makes the match ignore case, and the whole name must agree: "Google AdMob" gives
// "Bidding" but "Google AdMob Native" gives "Waterfall". An unlisted "Foo" comes back as "foo".
std::string AnalyticsManager::GetMaxNetworkType(std::string_view NetworkName) {
    std::string lower = ToLower(NetworkName);
    for (const auto& [name, type] : kMaxNetworkTypes)
        if (name == lower) return std::string(type);
    return lower;
}

}  // namespace lh
