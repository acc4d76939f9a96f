// The kit inspector: its counts are the simulators' own for a scripted run, its units go through
// their states (failed after an offline start, loaded, showing, expired), and having it open
// changes nothing the kit does.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/KitInspector.hpp"
#include "ads/KitInspectorModel.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh {
namespace {

using test::KitWorld;
using test::WorldOptions;
using Unit = AdUnitJournal::Unit;

// What the simulators say of one unit: load answers from their load log, shows, paid events
// and rewards from the callbacks they released.
struct SimCounts {
    int fills = 0, noFills = 0, errors = 0, shows = 0, paid = 0, rewards = 0;
    bool operator==(const SimCounts&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints named counts when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const SimCounts& c) {
    return out << "fills " << c.fills << ", no-fills " << c.noFills << ", errors " << c.errors
               << ", shows " << c.shows << ", paid " << c.paid << ", rewards " << c.rewards;
}

// "AdMob interstitial", "MAX mrec": the simulators' names of a unit.
std::string SimKey(AdNetwork network, AdFormat format) {
    // These words have to match the log's format field and the callback descriptions letter for
    // letter, because the counts are looked up by the joined string. A format not listed makes
    // at() throw.
    static const std::map<AdFormat, std::string> formats = {
        {AdFormat::Banner, "banner"},
        {AdFormat::MREC, "mrec"},
        {AdFormat::Interstitial, "interstitial"},
        {AdFormat::Rewarded, "rewarded"},
        {AdFormat::AppOpen, "appOpen"}};
    return std::string(network == AdNetwork::Admob ? "AdMob " : "MAX ") + formats.at(format);
}

// Joins two sources under one key: load answers from the JSON-lines log, and shows, paid events
// and rewards from the released callbacks. A unit gets an entry, starting at zeros, when something
// first counts for it, so a unit that did nothing is absent from the map.
std::map<std::string, SimCounts> CountsOfSimulators(KitWorld& world) {
    std::map<std::string, SimCounts> out;
    std::ifstream loads(world.m_dir.Path() / sdk::sim::AdService::kLoadRecordsFile);
    for (std::string line; std::getline(loads, line);) {
        const auto record = nlohmann::json::parse(line);
        if (record["type"] != "answer") continue;
        SimCounts& c = out[(record["network"] == "admob" ? "AdMob " : "MAX ") +
                           record["format"].get<std::string>()];
        const std::string result = record["result"];
        // Any result other than "filled" and "no_fill" lands in errors, so a new kind of answer
        // would be counted there too.
        ++(result == "filled" ? c.fills : result == "no_fill" ? c.noFills : c.errors);
    }
    for (const KitWorld::Released& r : world.ReleasedCallbacks()) {
        // Callbacks not marked effective add to no count.
        if (!r.effective) continue;
        // "<network> <format> '<unit>' <what>"
        const std::size_t space = r.description.find(' ');
        const std::size_t quote = r.description.find('\'');
        // For "AdMob banner 'u1' opened" the space is at 5 and the quote at 13, so the format is
        // the 13 - 5 - 2 = 6 characters from 6, "banner", and the key is "AdMob banner". The last
        // quote is at 16, so the event text starts at 18, "opened".
        const std::string key = r.description.substr(0, space) + " " +
                                r.description.substr(space + 1, quote - space - 2);
        const std::string what = r.description.substr(r.description.rfind('\'') + 2);
        if (what == "opened") ++out[key].shows;
        // Paid events come under two texts, and both belong to the same unit's total.
        if (what == "paid" || what == "view paid") ++out[key].paid;
        if (what == "reward") ++out[key].rewards;
    }
    return out;
}

// The values fill SimCounts by position and are all counts, so the order here has to follow its
// field order; a swap would still compile.
SimCounts CountsOfInspector(const Unit& u) {
    return {u.fills, u.noFills, u.errors, u.shows, u.paid, u.rewards};
}

KitInspectorModel::Facts Facts() { return KitInspectorModel::Gather(); }

// Gathers anew and returns a copy, so a Unit held by a test is a snapshot that later frames do not
// change.
Unit UnitOf(AdNetwork network, AdFormat format) {
    return KitInspectorModel::UnitOf(Facts(), network, format);
}

// The units compared one by one; app open is listed for AdMob alone.
constexpr std::pair<AdNetwork, AdFormat> kUnits[] = {
    {AdNetwork::Admob, AdFormat::Banner},       {AdNetwork::Admob, AdFormat::MREC},
    {AdNetwork::Admob, AdFormat::Interstitial}, {AdNetwork::Admob, AdFormat::Rewarded},
    {AdNetwork::Admob, AdFormat::AppOpen},      {AdNetwork::Applovin, AdFormat::Banner},
    {AdNetwork::Applovin, AdFormat::MREC},      {AdNetwork::Applovin, AdFormat::Interstitial},
    {AdNetwork::Applovin, AdFormat::Rewarded},
};

// AdMob banners never fill, MAX interstitials always fail: the interstitial comes from AdMob.
WorldOptions ScriptedOptions() {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {
        // A zero fill rate produces no-fills and a certain load error produces errors, so both
        // kinds of failed answer have something to count.
        s.admob.banner.fillRate = 0;
        s.max.interstitial.faults.loadError = 1;
    };
    return options;
}

// A rewarded ad with its reward, an interstitial, an MREC on and off, and the refreshes of the
// banners; `everyFrame` runs after each frame.
void PlayScript(KitWorld& world, const std::function<void()>& everyFrame) {
    auto run = [&](float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: a quotient of 359.99 gives 360
        // frames, where plain truncation would give 359.
        for (int i = 0; i < static_cast<int>(seconds / KitWorld::kFrame + 0.5f); ++i) {
            world.Frame();
            everyFrame();
        }
    };
    // ASSERT_EQ returns from the enclosing function on failure, which is why PlayScript has to
    // return void.
    ASSERT_EQ(world.AddKit(), "");
    run(6);
    AdsManager& ads = world.Manager();
    // The reward callback keeps a reference to this local, so the reward has to arrive during the
    // runs below, before the function returns.
    int rewards = 0;
    ads.ShowRewarded([&rewards] { ++rewards; }, "Inspector_Rewarded");
    EXPECT_TRUE(Facts().pacing->rewardPending);
    run(12);  // a rewarded ad lasts ten seconds
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(Facts().pacing->rewardPending);
    ads.ShowInterstitial("Inspector_Interstitial");
    run(8);
    ads.ShowMREC();
    run(4);
    ads.HideMREC();
    run(32);  // a banner refresh
}

// Plays the script once, then holds the journal against the simulators' own records, unit by unit,
// before looking at revenue, threads and start-up.
TEST(KitInspector, CountsAreTheSimulatorsOwnAndEventsNameTheirThread) {
    KitWorld world(ScriptedOptions());
    PlayScript(world, [] {});

    const auto sims = CountsOfSimulators(world);
    for (const auto& [network, format] : kUnits) {
        const std::string key = SimKey(network, format);
        // A missing key means the simulators saw nothing for that unit, so the journal has to show
        // all zeros.
        const auto it = sims.find(key);
        EXPECT_EQ(CountsOfInspector(UnitOf(network, format)),
                  it == sims.end() ? SimCounts{} : it->second)
            << key;
    }
    // The script reached every kind of count.
    EXPECT_GT(UnitOf(AdNetwork::Admob, AdFormat::Banner).noFills, 0);
    // The first failure alone would give 1; more than one proves that another load was tried.
    EXPECT_GT(UnitOf(AdNetwork::Applovin, AdFormat::Interstitial).errors, 1);  // retried
    const Unit rewarded = UnitOf(AdNetwork::Applovin, AdFormat::Rewarded);
    EXPECT_EQ(rewarded.shows, 1);
    EXPECT_EQ(rewarded.rewards, 1);
    EXPECT_EQ(UnitOf(AdNetwork::Admob, AdFormat::Interstitial).shows, 1);
    EXPECT_GT(UnitOf(AdNetwork::Applovin, AdFormat::Banner).paid, 0);
    // The dereference relies on a rate being present; with no-fills and not a single fill it is 0.
    EXPECT_DOUBLE_EQ(*UnitOf(AdNetwork::Admob, AdFormat::Banner).FillRate(), 0.0);

    // The revenue is what the paid events carried: the simulators' default values.
    const sdk::sim::SimSettings defaults;
    EXPECT_NEAR(rewarded.revenue, rewarded.paid * defaults.max.rewarded.revenue, 1e-12);
    const Unit inter = UnitOf(AdNetwork::Admob, AdFormat::Interstitial);
    // AdMob values are in millionths of a currency unit, so two events of 5000 micros make 0.01.
    // The MAX revenue above is already in whole units and needs no division.
    EXPECT_NEAR(inter.revenue, inter.paid * defaults.admob.interstitial.paidMicros / 1e6, 1e-12);

    // The kit asks on the main thread; the SDKs answer on threads of their own.
    for (const auto& [network, format] : kUnits)
        for (const AdUnitJournal::Entry& e : UnitOf(network, format).events) {
            // These three events record calls the kit itself makes; everything else in the journal
            // has to come from an SDK thread.
            const bool kitCall = e.event == AdUnitEvent::LoadAsked ||
                                 e.event == AdUnitEvent::ShowAsked ||
                                 e.event == AdUnitEvent::Destroyed;
            EXPECT_EQ(e.thread, kitCall ? AdEventThread::Main : AdEventThread::Sdk)
                << SimKey(network, format) << ": " << ToString(e.event);
        }
    // The event list is bounded, so totals have to be read from the unit's counters and not from
    // the length of its list.
    EXPECT_LE(UnitOf(AdNetwork::Applovin, AdFormat::Banner).events.size(),
              AdUnitJournal::kEventsKept);

    const auto facts = Facts();
    EXPECT_TRUE(facts.journal.admob.succeeded);
    EXPECT_TRUE(facts.journal.applovin.succeeded);
    // Both times are optional, and reading them relies on the two start-ups having finished.
    // AdMob's has to end strictly first.
    EXPECT_LT(*facts.journal.admob.doneAt, *facts.journal.applovin.doneAt);
}

// One world is driven through all the steps, so each check depends on the state the previous ones
// left; moving a step or changing a run time shifts the later ones.
TEST(KitInspector, UnitsFailOfflineThenLoadShowAndExpire) {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {
        s.offline = true;
        s.max.interstitial.faults.loadError = 1;  // AdMob serves the interstitials
        s.admob.interstitial.expiry = 4;
    };
    KitWorld world(std::move(options));
    world.StartKit();
    AdsManager& ads = world.Manager();

    struct Expect {
        AdNetwork network;
        AdFormat format;
        AdUnitState state;
    };
    // Compares the states by name, so a failure prints readable words, and the trace adds which
    // step it was.
    auto check = [](const char* step, std::initializer_list<Expect> expected) {
        SCOPED_TRACE(step);
        for (const Expect& e : expected)
            EXPECT_EQ(ToString(UnitOf(e.network, e.format).state), std::string(ToString(e.state)))
                << SimKey(e.network, e.format);
    };

    check("offline start",
          {{AdNetwork::Admob, AdFormat::Banner, AdUnitState::Failed},  // and destroyed
           {AdNetwork::Admob, AdFormat::Interstitial, AdUnitState::Failed},
           {AdNetwork::Admob, AdFormat::Rewarded, AdUnitState::Failed},
           {AdNetwork::Admob, AdFormat::AppOpen, AdUnitState::Failed},
           {AdNetwork::Applovin, AdFormat::Rewarded, AdUnitState::Failed},
           {AdNetwork::Applovin, AdFormat::Banner, AdUnitState::Failed}});
    EXPECT_GT(UnitOf(AdNetwork::Admob, AdFormat::Banner).errors, 0);
    // The last thing recorded for a failed unit has to carry a text that explains it.
    EXPECT_EQ(UnitOf(AdNetwork::Admob, AdFormat::Rewarded).events.back().detail.empty(), false);

    world.sims->SetOffline(false);
    world.Run(6);  // MAX's retry comes; AdMob does not retry by itself
    check("back online", {{AdNetwork::Applovin, AdFormat::Rewarded, AdUnitState::Loaded},
                          {AdNetwork::Admob, AdFormat::Interstitial, AdUnitState::Failed}});

    ads.ShowInterstitial_Static("Inspector");  // nothing ready: AdMob starts a load
    check("asked", {{AdNetwork::Admob, AdFormat::Interstitial, AdUnitState::Loading}});
    world.Run(1.5f);
    check("filled", {{AdNetwork::Admob, AdFormat::Interstitial, AdUnitState::Loaded}});
    // Five seconds exceed the expiry of four set above, even if the ad filled at the very end of
    // the previous 1.5 seconds.
    world.Run(5);
    EXPECT_FALSE(ads.HasInterstitial());
    check("past its expiry", {{AdNetwork::Admob, AdFormat::Interstitial, AdUnitState::Expired}});

    ads.ShowRewarded([] {}, "Inspector");
    // One second into an ad of ten, so it has to be still on screen.
    world.Run(1);
    check("on screen", {{AdNetwork::Applovin, AdFormat::Rewarded, AdUnitState::Showing}});
    // With the second already run this makes 13: ten for the ad, the rest for closing it and
    // loading the next.
    world.Run(12);
    check("closed, the next one in",
          {{AdNetwork::Applovin, AdFormat::Rewarded, AdUnitState::Loaded}});
}

// Everything the kit did that anyone outside it can see.
std::vector<std::string> Transcript(KitWorld& world) {
    // Lines are grouped by source, not by time: the order within each source is compared, the
    // order between sources is not.
    std::vector<std::string> out;
    for (const auto& r : world.ReleasedCallbacks()) out.push_back("sdk: " + r.description);
    for (const auto& r : world.sims->AdMob().Requests())
        out.push_back("admob request: " + r.adUnitId);
    for (const test::SentEvent& e : world.firebase.events) {
        std::string line = "firebase: " + e.name;
        for (const auto& p : e.params) line += " " + p.name + "=" + e.Text(p.name);
        out.push_back(line);
    }
    for (const auto& t : world.toasts.ShownToasts()) out.push_back("toast: " + t.text);
    return out;
}

TEST(KitInspector, OpenOrClosedTheKitDoesTheSame) {
    // Indexed by the flag of the loop: [0] is the run with the panel closed, [1] the one with it
    // open.
    std::vector<std::string> transcripts[2];
    for (const bool open : {false, true}) {
        KitWorld world(ScriptedOptions());
        InspectorPanel& panel = world.engine->Service<InspectorPanel>();
        int filled = 0;
        PlayScript(world, [&] {
            // The callback first runs after the kit was added and one frame has passed, so the
            // panel opens on a running kit.
            if (open && !panel.isOpen()) {
                ASSERT_TRUE(KitInspector::Open());
            }
            if (!open) return;
            // Beyond the board's own refresh: every frame, and scrolled about.
            filled += !KitInspectorModel::Layout(KitInspectorModel::Gather()).rows.empty();
            // Of seven successive filled frames one scrolls by 5 and six by -1, a net of -1, so
            // the view moves both ways and drifts slowly.
            panel.ScrollBy(filled % 7 == 0 ? 5 : -1);
        });
        EXPECT_EQ(panel.isOpen(), open);
        if (open) {
            EXPECT_GT(filled, 0);
            EXPECT_NE(panel.content().title.find("Kit inspector"), std::string::npos);
        }
        transcripts[open] = Transcript(world);
    }
    // Two empty transcripts would be equal as well; the size and the ad impression below prove
    // that there was something to compare.
    EXPECT_GT(transcripts[0].size(), 30u);
    EXPECT_NE(std::find_if(transcripts[0].begin(), transcripts[0].end(),
                           [](const std::string& line) {
                               // Only the start is matched, because the event's parameters follow
                               // its name on the same line.
                               return line.starts_with("firebase: ad_impression");
                           }),
              transcripts[0].end());
    EXPECT_EQ(transcripts[1], transcripts[0]);
}

}  // namespace
}  // namespace lh
