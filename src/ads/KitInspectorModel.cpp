/*
 * Builds the text board of the kit inspector in two steps. Gather reads the ad journal, the ads
 * manager, consent, Firebase and the connection state into one Facts value. Layout then turns that
 * value into rows of cells and asks the kit for nothing more, so whatever a new row shows has to
 * be collected in Gather first. UnitOf joins the two: it finds a unit in the gathered journal or
 * stands in an idle one, which keeps the unit table the same length whatever has happened so far.
 */
#include "ads/KitInspectorModel.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "ads/AdConstants.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

using Tone = InspectorPanel::Tone;
using Cell = InspectorPanel::Cell;
using Row = InspectorPanel::Row;

// What each network serves: MAX has no app-open ads.
constexpr std::array<std::pair<AdNetwork, AdFormat>, 9> kUnits{{
    {AdNetwork::Admob, AdFormat::Banner},
    {AdNetwork::Admob, AdFormat::MREC},
    {AdNetwork::Admob, AdFormat::Interstitial},
    {AdNetwork::Admob, AdFormat::Rewarded},
    {AdNetwork::Admob, AdFormat::AppOpen},
    {AdNetwork::Applovin, AdFormat::Banner},
    {AdNetwork::Applovin, AdFormat::MREC},
    {AdNetwork::Applovin, AdFormat::Interstitial},
    {AdNetwork::Applovin, AdFormat::Rewarded},
}};

// Column widths of the unit table, in characters.
constexpr int kNetworkColumn = 8;
constexpr int kFormatColumn = 14;
constexpr int kStateColumn = 9;
constexpr int kSinceColumn = 10;
constexpr int kCountColumn = 7;
// Holds six decimals, a space and a currency code: "0.012345 USD" takes 12 of the 16 characters.
constexpr int kRevenueColumn = 16;
// Of the event lines.
constexpr int kIndent = 4;
constexpr int kTimeColumn = 11;
constexpr int kThreadColumn = 6;
constexpr int kEventColumn = 15;

// Every value other than Admob reads as MAX, so a further network needs a case of its own here.
const char* NetworkName(AdNetwork network) { return network == AdNetwork::Admob ? "AdMob" : "MAX"; }

std::string Fixed(double value, int decimals) {
    char text[48];
    // snprintf cuts a number that is too long for the buffer instead of writing past it.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Seconds(double value) { return Fixed(value, 2) + " s"; }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

Tone StateTone(AdUnitState state) {
    switch (state) {
        case AdUnitState::Loaded:
        case AdUnitState::Showing: return Tone::Good;
        case AdUnitState::Expired: return Tone::Warn;
        case AdUnitState::Failed: return Tone::Bad;
        // A state not listed above, including one added later, gets the plain tone without any
        // complaint.
        default: return Tone::Plain;
    }
}

Tone EventTone(AdUnitEvent event) {
    switch (event) {
        // No fill only warns while a load error is bad, in line with the table, which counts the
        // two in separate columns.
        case AdUnitEvent::NoFill:
        case AdUnitEvent::Expired: return Tone::Warn;
        case AdUnitEvent::LoadError:
        case AdUnitEvent::ShowFailed: return Tone::Bad;
        case AdUnitEvent::Loaded:
        case AdUnitEvent::Paid:
        case AdUnitEvent::Reward: return Tone::Good;
        default: return Tone::Plain;
    }
}

Row Line(std::string text, Tone tone = Tone::Plain) { return Row{{Cell{std::move(text)}}, tone}; }

// "label value" pairs side by side, each pair in a column of its own.
Row Pairs(std::initializer_list<std::pair<std::string, std::string>> pairs, int width = 30) {
    Row row;
    for (const auto& [label, value] : pairs) {
        // The label cell has room for one space after the text, and the value gets the rest of the
        // pair's width. "banner / MREC wanted" has 20 characters, so 30 - 20 - 1 leaves 9, just
        // enough for "yes / yes". A longer label needs a larger width.
        row.cells.push_back({label, static_cast<int>(label.size()) + 1, Tone::Dim});
        row.cells.push_back({value, width - static_cast<int>(label.size()) - 1});
    }
    return row;
}

// The order of the checks matters: each time is read only after the test that it is set. A
// finished start reads, for example, "started at 2.50 s (asked at 1.20 s)".
std::string Start(const AdUnitJournal::NetworkStart& start) {
    if (!start.askedAt) return "not asked yet";
    if (!start.doneAt) return "starting since " + Seconds(*start.askedAt);
    return std::string(start.succeeded ? "started" : "start FAILED") + " at " +
           Seconds(*start.doneAt) + " (asked at " + Seconds(*start.askedAt) + ")";
}

}  // namespace

KitInspectorModel::Facts KitInspectorModel::Gather() {
    Facts f;
    f.journal = AdUnitJournal::Current()->Take();
    // Without an ads manager the pacing stays unset, and that is how Layout knows to write "no ads
    // manager".
    if (const AdsManager* ads = AdsManager::Instance()) {
        f.pacing = ads->Pacing();
        f.forFamily = ads->IsForFamily;
        f.testAds = ads->TestAds;
    }
    // The status stays unset when there is no consent SDK, which Layout tells apart from every
    // real status.
    if (const sdk::Ump* ump = sdk::SdkServices::Current().ump) f.consent = ump->GetConsentStatus();
    f.personalized = ConsentManager::isPersonalized();
    f.eurArea = ConsentManager::isEurArea();
    f.firebaseStarted = FirebaseManager::hasInitialized();
    f.internet = AdConstants::InternetAvailable();
    f.adsRemoved = AdConstants::AdsRemoved();
    f.placement = AnalyticsManager::PlacementName();
    return f;
}

// Returns a copy, so the caller may change it or move from it. A unit the journal does not hold
// comes back with no events, and Layout takes that as never used.
AdUnitJournal::Unit KitInspectorModel::UnitOf(const Facts& facts, AdNetwork network,
                                              AdFormat format) {
    for (const AdUnitJournal::Unit& u : facts.journal.units)
        if (u.network == network && u.format == format) return u;
    AdUnitJournal::Unit idle;
    idle.network = network;
    idle.format = format;
    return idle;
}

InspectorPanel::Content KitInspectorModel::Layout(const Facts& f) {
    InspectorPanel::Content c;
    c.title = "Kit inspector   t = " + Seconds(f.journal.now) + "   (read-only, live)";
    auto& rows = c.rows;

    rows.push_back(Line("Networks", Tone::Heading));
    // The warning tone marks a network whose start has no answer yet, whether or not it has been
    // asked.
    rows.push_back(Row{{{"AdMob", kNetworkColumn}, {Start(f.journal.admob)}},
                       f.journal.admob.doneAt ? Tone::Plain : Tone::Warn});
    rows.push_back(Row{{{"MAX", kNetworkColumn}, {Start(f.journal.applovin)}},
                       f.journal.applovin.doneAt ? Tone::Plain : Tone::Warn});

    rows.push_back(Line("Consent and the flags the adapters send", Tone::Heading));
    const std::string status =
        f.consent ? std::string(sdk::ump::ConsentStatusName(*f.consent)) : "no consent SDK";
    rows.push_back(Pairs({{"consent", status},
                          {"personalised", YesNo(f.personalized)},
                          {"European area", YesNo(f.eurArea)},
                          {"family", YesNo(f.forFamily)}}));
    // The dash stands both for an empty value and for a missing ads manager.
    const std::string npa = f.pacing && !f.pacing->admobNpa.empty() ? f.pacing->admobNpa : "-";
    // Apart from npa, this row repeats the family and personalised facts under the names of the
    // SDK flags; nothing is read back from the SDKs.
    rows.push_back(Pairs({{"AdMob npa", npa},
                          {"AdMob child-directed", YesNo(f.forFamily)},
                          {"MAX consent", YesNo(f.personalized)},
                          {"MAX age-restricted", YesNo(f.forFamily)}}));
    rows.push_back(Pairs({{"Firebase started", YesNo(f.firebaseStarted)},
                          {"internet", YesNo(f.internet)},
                          {"ads removed", YesNo(f.adsRemoved)},
                          {"test ads", YesNo(f.testAds)}}));

    rows.push_back(Line("Reward and pacing", Tone::Heading));
    if (f.pacing) {
        const AdsManager::PacingState& p = *f.pacing;
        // The app-open timer is a point in game time, so the difference is the wait still left.
        // With the timer at 95 and game time 80 the cell reads "95.0 (quiet 15.0 s)".
        const double quiet = p.appOpenTimer - p.gameTime;
        rows.push_back(
            Pairs({{"pending reward", YesNo(p.rewardPending)},
                   {"placement", f.placement},
                   {"game time", Seconds(p.gameTime)},
                   {"banner / MREC wanted", YesNo(p.bannerWanted) + " / " + YesNo(p.mrecWanted)}}));
        // The two timers differ when game time equals them: the interstitial one still reads
        // "(wait)", as it needs a later time, while the app-open one already reads "(open)".
        rows.push_back(Pairs(
            {{"interstitial timer", Fixed(p.interstitialTimer, 1) +
                                        (p.gameTime > p.interstitialTimer ? " (open)" : " (wait)")},
             {"app-open timer", Fixed(p.appOpenTimer, 1) +
                                    (quiet > 0 ? " (quiet " + Fixed(quiet, 1) + " s)" : " (open)")},
             {"app-open delay", std::to_string(p.nextAppOpenDelay) + " s"},
             {"MAX failures i/r", std::to_string(p.maxInterstitialFailures) + " / " +
                                      std::to_string(p.maxRewardedFailures)}}));
    } else {
        rows.push_back(Line("no ads manager", Tone::Warn));
    }

    rows.push_back(Line("Ad units", Tone::Heading));
    // These cells must keep the order and widths of the unit rows below, or the headings no longer
    // stand over their values. The last column needs no width because nothing follows it.
    rows.push_back(Row{{{"network", kNetworkColumn},
                        {"format", kFormatColumn},
                        {"state", kStateColumn},
                        {"since", kSinceColumn},
                        {"loads", kCountColumn},
                        {"fills", kCountColumn},
                        {"fill %", kCountColumn},
                        {"nofill", kCountColumn},
                        {"errors", kCountColumn},
                        {"shows", kCountColumn},
                        {"paid", kCountColumn},
                        {"revenue", kRevenueColumn},
                        {"rewards"}},
                       Tone::Header});
    // Goes through the fixed list, not the journal, so rows keep their places from one refresh to
    // the next.
    for (const auto& [network, format] : kUnits) {
        const AdUnitJournal::Unit u = UnitOf(f, network, format);
        const auto rate = u.FillRate();
        // Without events there is no state change to date, so "since" shows a dash and the whole
        // row is dimmed.
        const bool recorded = !u.events.empty();
        // The fill rate is a fraction: 0.75 prints as "75", and a unit that has no rate yet prints
        // a dash.
        rows.push_back(Row{
            {{NetworkName(network), kNetworkColumn},
             {ToString(format), kFormatColumn},
             {ToString(u.state), kStateColumn, StateTone(u.state)},
             {recorded ? Seconds(u.stateSince) : "-", kSinceColumn},
             {std::to_string(u.loads), kCountColumn},
             {std::to_string(u.fills), kCountColumn},
             {rate ? Fixed(*rate * 100, 0) : "-", kCountColumn},
             {std::to_string(u.noFills), kCountColumn},
             {std::to_string(u.errors), kCountColumn},
             {std::to_string(u.shows), kCountColumn},
             {std::to_string(u.paid), kCountColumn},
             {Fixed(u.revenue, 6) + " " + (u.currency.empty() ? "" : u.currency), kRevenueColumn},
             {std::to_string(u.rewards)}},
            recorded ? Tone::Plain : Tone::Dim});
    }

    rows.push_back(
        Line("Last events, newest first (time since start, thread of origin)", Tone::Heading));
    // The unit heard from last comes first: the first screen shows what just happened.
    std::vector<AdUnitJournal::Unit> heard;
    for (const auto& [network, format] : kUnits)
        if (AdUnitJournal::Unit u = UnitOf(f, network, format); !u.events.empty())
            heard.push_back(std::move(u));
    // Reading the last event is valid because only units with events were collected. Units last
    // heard from at 12.0 s and 15.5 s come out with the 15.5 s one first; equal times keep the
    // order of kUnits.
    std::stable_sort(heard.begin(), heard.end(), [](const auto& a, const auto& b) {
        return a.events.back().seconds > b.events.back().seconds;
    });
    for (const AdUnitJournal::Unit& u : heard) {
        rows.push_back(
            Line(std::string(NetworkName(u.network)) + " " + ToString(u.format), Tone::Header));
        // Walks backwards because the latest event is at the end, the same end the sort above
        // reads.
        for (auto it = u.events.rbegin(); it != u.events.rend(); ++it)
            rows.push_back(Row{{{"", kIndent},
                                {Seconds(it->seconds), kTimeColumn},
                                {ToString(it->thread), kThreadColumn, Tone::Dim},
                                {ToString(it->event), kEventColumn, EventTone(it->event)},
                                {it->detail}}});
    }
    return c;
}

}  // namespace lh
