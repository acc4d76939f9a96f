// Revenue reports: the seven parameters of "ad_impression" for each network, the placement
// rule, MAX network classification, and what is never sent.

#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {
namespace {

/// One parameter as the test compares it.
struct Param {
    std::string name;
    // The held alternative counts in a comparison: the text "0.5" never equals the number 0.5.
    // Numbers are compared exactly, with no tolerance, so a value rounded on its way to the event
    // is noticed.
    std::variant<std::string, double> value;
    friend bool operator==(const Param&, const Param&) = default;
};

// GoogleTest finds this by argument lookup and uses it to print both lists when a comparison
// fails. Strings are quoted to tell them from numbers, and 17 digits are enough to separate any
// two doubles: 0.0025f shows up as 0.0024999999441206455, not as 0.0025.
void PrintTo(const Param& p, std::ostream* out) {
    *out << p.name << "=";
    if (auto* s = std::get_if<std::string>(&p.value))
        *out << '"' << *s << '"';
    else
        *out << std::setprecision(17) << std::get<double>(p.value);
}

struct LoggedEvent {
    std::string name;
    std::vector<Param> params;
};

// Stands in for the SDK and keeps what is logged, in call order. The other overrides do nothing,
// so a test sees events and no other SDK traffic.
class RecordingFirebase final : public sdk::Firebase {
public:
    // The callback is dropped, so readiness never arrives this way; the fixture sets the flag by
    // hand.
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)>) override {}
    sdk::firebase::App DefaultInstance() override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(
        const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name,
                  const std::vector<sdk::firebase::Parameter>& parameters) override {
        // The name arrives as a view whose text may not outlive the call, so it is copied into an
        // owned string.
        LoggedEvent event{std::string(name), {}};
        // Parameters keep the order they were sent in, which the list comparisons in the tests
        // rely on.
        for (const auto& p : parameters) event.params.push_back({p.name, p.value});
        events.push_back(std::move(event));
    }
    std::vector<LoggedEvent> events;
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the event list starts empty and a
    // test may change the pointer or the flag without restoring them.
    void SetUp() override {
        sdk::SdkServices::Current().firebase = &m_firebase;
        FirebaseReadiness::Flag() = true;
    }

    // The one event sent since the last call.
    std::vector<Param> OnlyEvent() {
        EXPECT_EQ(m_firebase.events.size(), 1u);
        // An ASSERT macro cannot be used in a function that returns a value, so this return keeps
        // front() away from an empty list. The caller then gets an empty parameter list.
        if (m_firebase.events.size() != 1) return {};
        LoggedEvent event = m_firebase.events.front();
        // Clearing lets a table test call this once per row: without it the second row would find
        // two events and fail. The event above is a copy, so it survives this.
        m_firebase.events.clear();
        EXPECT_EQ(event.name, "ad_impression");
        return event.params;
    }

    // Constructed before SetUp runs. The placement name starts afresh with each engine, so a name
    // set in one test does not reach the next.
    Engine m_engine;
    RecordingFirebase m_firebase;
};

// A nullopt network means that the network is missing, while an empty string is a name that is
// present but blank. The same goes for testName: "" still leaves a waterfall in place.
sdk::max::AdInfo MaxAd(std::string unit, std::optional<std::string> network, double revenue,
                       std::string testName = "control") {
    sdk::max::AdInfo info;
    info.adUnitIdentifier = std::move(unit);
    info.networkName = std::move(network);
    info.revenue = revenue;
    info.waterfallInfo = sdk::max::WaterfallInfo{"Default Waterfall", std::move(testName)};
    return info;
}

TEST_F(AnalyticsManagerTest, AdmobReportsCarryTheirSevenParametersInOrder) {
    struct Case {
        const char* what;
        // Empty means "leave the current name alone", not "reset it", so the order of the rows
        // matters: the first two must run before any row sets a name.
        std::string placement;  // set by the last show, if any
        // Millionths of the currency unit: 2500 is 0.0025 EUR.
        std::int64_t micros;
        AdFormat format;
        std::vector<Param> expected;
    };
    const std::string unit = "ca-app-pub-1111/2222";
    // The value goes through single precision: 2500 / 1e6 as a float, not as a double.
    const double quarterCent = static_cast<double>(0.0025f);
    // Interstitial and rewarded rows carry the placement in lower case; the other formats send
    // "no_placement" instead, which keeps the count at seven. The last three rows run with
    // "Level_Win" set, so they show that the format decides this and not a missing name.
    const std::vector<Case> cases = {
        {"interstitial before any show",
         "",
         0,
         AdFormat::Interstitial,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "Interstitial_" + unit},
          {"ad_format", "Admob_Interstitial"},
          {"value", 0.0},
          {"currency", "EUR"},
          {"ad_placement", "none"}}},
        {"banner worth 2500 micros",
         "",
         2500,
         AdFormat::Banner,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "Banner_" + unit},
          {"ad_format", "Admob_Banner"},
          {"value", quarterCent},
          {"currency", "EUR"},
          {"no_placement", "nothing"}}},
        {"rewarded after a show of Rewarded_Ad",
         "Rewarded_Ad",
         1,
         AdFormat::Rewarded,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "Rewarded_" + unit},
          {"ad_format", "Admob_Rewarded"},
          {"value", static_cast<double>(1e-6f)},
          {"currency", "EUR"},
          {"ad_placement", "rewarded_ad"}}},
        {"app-open has no placement",
         "Level_Win",
         2500,
         AdFormat::AppOpen,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "AppOpen_" + unit},
          {"ad_format", "Admob_AppOpen"},
          {"value", quarterCent},
          {"currency", "EUR"},
          {"no_placement", "nothing"}}},
        {"RewardedInt counts as another format",
         "Level_Win",
         2500,
         AdFormat::RewardedInt,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "RewardedInt_" + unit},
          {"ad_format", "Admob_RewardedInt"},
          {"value", quarterCent},
          {"currency", "EUR"},
          {"no_placement", "nothing"}}},
        {"MREC",
         "Level_Win",
         2500,
         AdFormat::MREC,
         {{"ad_platform", "Admob"},
          {"ad_source", "Simple Admob"},
          {"ad_unit_name", "MREC_" + unit},
          {"ad_format", "Admob_MREC"},
          {"value", quarterCent},
          {"currency", "EUR"},
          {"no_placement", "nothing"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.placement.empty()) AnalyticsManager::PlacementName() = c.placement;
        const sdk::admob::AdValue paid{c.micros, "EUR"};
        AnalyticsManager::ReportRevenue_Admob(&paid, AdImpressionData(unit, c.format));
        EXPECT_EQ(OnlyEvent(), c.expected);
    }
    // Guards the table itself: if both values were equal, the rows above could not tell single
    // from double precision.
    EXPECT_NE(quarterCent, 0.0025) << "the single-precision value differs from the double one";
}

TEST_F(AnalyticsManagerTest, ApplovinReportsCarryTheirSevenParametersInOrder) {
    struct Case {
        const char* what;
        sdk::max::AdInfo ad;
        AdFormat format;
        std::vector<Param> expected;
    };
    // The ad unit name is joined from format, network type, waterfall test name and ad unit. A
    // network outside the table puts its own lower-case name in the type's place, and an empty
    // test name leaves two underscores in a row. The source keeps its original spelling, and
    // 0.0123456789 must arrive as a full double, unlike the AdMob value.
    const std::vector<Case> cases = {
        {"interstitial served by a capitalised applovin_exchange",
         MaxAd("max-inter", "AppLovin_Exchange", 0.0123456789),
         AdFormat::Interstitial,
         {{"ad_platform", "AppLovin"},
          {"ad_source", "AppLovin_Exchange"},
          {"ad_unit_name", "Interstitial_Bidding_control_max-inter"},
          {"ad_format", "Applovin_Interstitial"},
          {"value", 0.0123456789},
          {"currency", "USD"},
          {"ad_placement", "level_fail"}}},
        {"banner of a network outside the table",
         MaxAd("max-banner", "Chartboost Plus", 0.5),
         AdFormat::Banner,
         {{"ad_platform", "AppLovin"},
          {"ad_source", "Chartboost Plus"},
          {"ad_unit_name", "Banner_chartboost plus_control_max-banner"},
          {"ad_format", "Applovin_Banner"},
          {"value", 0.5},
          {"currency", "USD"},
          {"no_placement", "nothing"}}},
        {"rewarded without a waterfall test name",
         MaxAd("max-rew", "Unity Ads", 0.02, ""),
         AdFormat::Rewarded,
         {{"ad_platform", "AppLovin"},
          {"ad_source", "Unity Ads"},
          {"ad_unit_name", "Rewarded_Waterfall__max-rew"},
          {"ad_format", "Applovin_Rewarded"},
          {"value", 0.02},
          {"currency", "USD"},
          {"ad_placement", "level_fail"}}},
    };
    // Mixed case on purpose: the expected "level_fail" appears only if the report lowers it.
    AnalyticsManager::PlacementName() = "Level_FAIL";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyticsManager::ReportRevenue_Applovin(&c.ad, c.format);
        EXPECT_EQ(OnlyEvent(), c.expected);
    }
}

TEST_F(AnalyticsManagerTest, MaxNetworkNamesAreClassifiedWholeAndRegardlessOfCase) {
    // The right column is the type segment expected inside the ad unit name. A suffix can change
    // the class: "Google AdMob" is Bidding but "Google AdMob Native" is Waterfall, so matching by
    // prefix would fail here. The blank name is present, not missing, and yields "MREC__control_u"
    // without an error.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"AdColony", "Bidding"},
        {"APPLOVIN", "Bidding"},
        {"applovin_exchange", "Bidding"},
        {"Facebook", "Bidding"},
        {"Google AdMob", "Bidding"},
        {"InMobi", "Bidding"},
        {"Liftoff Monetize", "Bidding"},
        {"Mintegral", "Bidding"},
        {"Pangle", "Bidding"},
        {"Smaato", "Bidding"},
        {"Smaato Native", "Bidding"},
        {"Tapjoy", "Bidding"},
        {"DT Exchange", "Waterfall"},
        {"Google Ad Manager", "Waterfall"},
        {"Google Ad Manager Native", "Waterfall"},
        {"Google AdMob Native", "Waterfall"},
        {"IronSource", "Waterfall"},
        {"Unity Ads", "Waterfall"},
        // Only the whole name counts.
        {"Google", "google"},
        {"Unity Ads 2", "unity ads 2"},
        {"", ""},
    };
    for (const auto& [network, type] : cases) {
        SCOPED_TRACE(network);
        const sdk::max::AdInfo ad = MaxAd("u", network, 0.1);
        AnalyticsManager::ReportRevenue_Applovin(&ad, AdFormat::MREC);
        const std::vector<Param> params = OnlyEvent();
        // Must stop the test, since OnlyEvent returns an empty list on failure and the index below
        // would run past its end.
        ASSERT_EQ(params.size(), 7u);
        // The parentheses around Param keep the macro from splitting its argument at the comma
        // inside the braces.
        EXPECT_EQ(params[2], (Param{"ad_unit_name", "MREC_" + std::string(type) + "_control_u"}));
    }
}

TEST_F(AnalyticsManagerTest, NothingIsSentOrKeptBeforeFirebaseStarted) {
    FirebaseReadiness::Flag() = false;
    const sdk::admob::AdValue paid{2500, "USD"};
    const sdk::max::AdInfo ad = MaxAd("u", "AppLovin", 0.1);
    AnalyticsManager::ReportRevenue_Admob(&paid, AdImpressionData("a", AdFormat::Banner));
    AnalyticsManager::ReportRevenue_Applovin(&ad, AdFormat::Banner);
    EXPECT_TRUE(m_firebase.events.empty());

    FirebaseReadiness::Flag() = true;
    AnalyticsManager::ReportRevenue_Applovin(&ad, AdFormat::Banner);
    // Had the two early reports been queued, the count would be 3.
    EXPECT_EQ(m_firebase.events.size(), 1u) << "the early reports are gone, not sent late";
}

TEST_F(AnalyticsManagerTest, MissingInputSendsNothing) {
    AnalyticsManager::ReportRevenue_Admob(nullptr, AdImpressionData("a", AdFormat::Banner));
    AnalyticsManager::ReportRevenue_Applovin(nullptr, AdFormat::Interstitial);
    EXPECT_TRUE(m_firebase.events.empty());

    // An ad info without network or waterfall is an error that names the ad unit.
    const sdk::max::AdInfo noNetwork = MaxAd("max-1", std::nullopt, 0.1);
    sdk::max::AdInfo noWaterfall = MaxAd("max-2", "AppLovin", 0.1);
    noWaterfall.waterfallInfo.reset();
    // The cast gives both list elements the same pointer type; noWaterfall is not const because
    // its waterfall is reset, and a braced list of mixed types would not compile.
    for (const sdk::max::AdInfo* ad :
         {&noNetwork, static_cast<const sdk::max::AdInfo*>(&noWaterfall)}) {
        try {
            AnalyticsManager::ReportRevenue_Applovin(ad, AdFormat::Interstitial);
            // Reached only when nothing was thrown. The failure is not fatal, so the second ad
            // info is still tried.
            ADD_FAILURE() << "no error for " << ad->adUnitIdentifier;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(ad->adUnitIdentifier), std::string::npos);
        }
    }
    EXPECT_TRUE(m_firebase.events.empty());

    // No Firebase SDK at all: skipped.
    sdk::SdkServices::Current().firebase = nullptr;
    const sdk::admob::AdValue paid{2500, "USD"};
    AnalyticsManager::ReportRevenue_Admob(&paid, AdImpressionData("a", AdFormat::Banner));
    EXPECT_TRUE(m_firebase.events.empty());
}

TEST_F(AnalyticsManagerTest, PlacementAndCustomEventsGoToTheDebugLogOnly) {
    // Must exist before the first report so that it sees every line.
    LogCapture log;
    AnalyticsManager::PlacementName() = "Rewarded_Ad";
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Applovin, AdFormat::RewardedInt);
    // Each string but the last becomes a key around what follows it, so three strings give a
    // nested object, two a flat one and one a bare string. An empty list is still logged, as
    // "without data". The placement line keeps its capitals, unlike in revenue events.
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"device", "memory", "2048"});
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"p", "q"});
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"p"});
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {});

    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "AnalyticsManager : placement event {\"RewardedInt\":\"Rewarded_Ad\"}",
                  "AnalyticsManager : custom event Extras {\"device\":{\"memory\":\"2048\"}}",
                  "AnalyticsManager : custom event Extras {\"p\":\"q\"}",
                  "AnalyticsManager : custom event Extras \"p\"",
                  "AnalyticsManager : custom event Extras without data",
              }));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(m_firebase.events.empty());
}

// Uses no fixture, because the test has to end one engine and start another itself.
TEST(AnalyticsManagerStateTest, PlacementStartsAsNoneInEveryEngine) {
    {
        // The inner scope destroys this engine before the next one is built, so the name written
        // here must not carry over.
        Engine engine;
        EXPECT_EQ(AnalyticsManager::PlacementName(), "none");
        AnalyticsManager::PlacementName() = "Rewarded_Ad";
    }
    Engine next;
    EXPECT_EQ(AnalyticsManager::PlacementName(), "none");
}

}  // namespace
}  // namespace lh
