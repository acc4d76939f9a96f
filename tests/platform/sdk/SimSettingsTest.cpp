// The simulator settings: defaults that fill every ad format within a second, a `--sim` file
// that overrides only what it names, and errors that name the file and the key.

#include <gtest/gtest.h>

#include <fstream>

#include "SimTestSupport.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

namespace lh::sdk::sim {
namespace {

// Checks how simulator settings come about: from the struct's own defaults, from JSON text through
// ParseSimSettings, and from a path through LoadSimSettings. Both functions return a result that
// tests as true when it holds settings and otherwise carries an error text, so the tests assert on
// the result before reading either side. Where a file leaves a key out, expected values are mostly
// read from a fresh SimSettings or from RealisticSimSettings, so those checks still hold after a
// default is tuned. Bad input runs as a table of JSON texts, paired with fragments their errors
// must contain.
TEST(SimSettingsTest, DefaultsFillEveryFormatWithinASecondWithoutFaults) {
    const SimSettings s;
    const std::vector<std::pair<const char*, const AdFormatSettings*>> formats = {
        {"admob.banner", &s.admob.banner},
        {"admob.mrec", &s.admob.mrec},
        {"admob.interstitial", &s.admob.interstitial},
        {"admob.rewarded", &s.admob.rewarded},
        {"admob.appOpen", &s.admob.appOpen},
        {"max.banner", &s.max.banner},
        {"max.mrec", &s.max.mrec},
        {"max.interstitial", &s.max.interstitial},
        {"max.rewarded", &s.max.rewarded}};
    for (const auto& [name, f] : formats) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f->fillRate, 1.0);
        // Latency and jitter are added to bound the slowest load: the test's limit of one second
        // holds even when the whole jitter lands on top of the latency.
        EXPECT_LE(f->loadLatency + f->loadJitter, 1.0);
        // Fault rates are not negative, so a sum of exactly 0 means that none of the five is set.
        // A new fault that should be off by default has to be added to this sum to be covered.
        EXPECT_EQ(f->faults.loadError + f->faults.neverAnswer + f->faults.showFailure +
                      f->faults.rewardAfterClose + f->faults.latePaid,
                  0.0);
    }
    EXPECT_FALSE(s.offline);
}

TEST(SimSettingsTest, AFileOverridesOnlyTheKeysItSets) {
    const auto result = ParseSimSettings(R"({
        "seed": 7, "timeScale": 0.5,
        "admob": {"currencyCode": "EUR", "rewarded": {"fillRate": 0.25, "faults": {"rewardAfterClose": 1}}},
        "max": {"networkNames": ["Mintegral"], "mrecAdUnits": ["mrec-unit"]},
        "consent": {"geography": "notEEA", "formAnswer": "close"},
        "firebase": {"dependencyStatus": "UnavailableUpdating"},
        "gameAnalytics": {"remoteConfigs": {"Menu": "b"}},
        "headless": {"watchToEnd": false}
    })",
                                         "sim.json");
    // An assert rather than an expect, because the next line dereferences the settings, which are
    // there only after a successful parse.
    ASSERT_TRUE(result) << result.error;
    const SimSettings& s = *result.settings;
    const SimSettings defaults;
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.timeScale, 0.5);
    EXPECT_EQ(s.admob.currencyCode, "EUR");
    EXPECT_EQ(s.admob.rewarded.fillRate, 0.25);
    EXPECT_EQ(s.admob.rewarded.faults.rewardAfterClose, 1.0);
    // The file does name "rewarded", but not its latency. Merging therefore has to work key by key
    // inside nested objects; replacing the whole object would still pass here only if it started
    // from the same defaults.
    EXPECT_EQ(s.admob.rewarded.loadLatency, defaults.admob.rewarded.loadLatency);
    EXPECT_EQ(s.admob.interstitial.fillRate, 1.0);
    // A list from the file replaces the default list as a whole. Appending to the default names
    // would fail this comparison.
    EXPECT_EQ(s.max.networkNames, std::vector<std::string>{"Mintegral"});
    EXPECT_EQ(s.max.mrecAdUnits, std::vector<std::string>{"mrec-unit"});
    EXPECT_EQ(s.max.waterfallName, defaults.max.waterfallName);
    EXPECT_FALSE(s.consent.eea);
    EXPECT_EQ(s.consent.formAnswer, ConsentFormAnswer::Close);
    EXPECT_EQ(s.firebase.dependencyStatus, firebase::DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(s.gameAnalytics.remoteConfigs.at("Menu"), "b");
    EXPECT_FALSE(s.headless.watchToEnd);
}

TEST(SimSettingsTest, TheRealisticPresetIsHarsherAndTheFileStillOverridesIt) {
    // "preset" stands last in the text, yet the values written before it must hold. The parser
    // therefore has to apply the preset first and the other keys on top, whatever order the file
    // uses.
    const auto result = ParseSimSettings(R"({
        "max": {"rewarded": {"fillRate": 1, "rewardGap": 4,
                             "faults": {"rewardNever": 0.5, "duplicateEvents": 0.25}}},
        "admob": {"banner": {"faults": {"lostOnBackground": 1, "showWhenHidden": 0.5}},
                  "interstitial": {"paidGap": 2, "faults": {"paidAfterClose": 1}}},
        "preset": "realistic"
    })",
                                         "sim.json");
    ASSERT_TRUE(result) << result.error;
    const SimSettings& s = *result.settings;
    const SimSettings preset = RealisticSimSettings();
    EXPECT_GT(preset.admob.rewarded.loadLatency, 1.0) << "multi-second loads";
    EXPECT_LT(preset.max.interstitial.fillRate, 1.0);
    EXPECT_LT(preset.admob.rewarded.expiry, SimSettings().admob.rewarded.expiry);
    EXPECT_GT(preset.max.rewarded.faults.showFailure, 0.0);
    // The file does not mention max.interstitial, so its fill rate must come from the preset and
    // not from the plain defaults, which the check above shows to be higher.
    EXPECT_EQ(s.max.interstitial.fillRate, preset.max.interstitial.fillRate);
    EXPECT_EQ(s.max.rewarded.fillRate, 1.0);
    EXPECT_EQ(s.max.rewarded.rewardGap, 4.0);
    EXPECT_EQ(s.max.rewarded.faults.rewardNever, 0.5);
    EXPECT_EQ(s.max.rewarded.faults.duplicateEvents, 0.25);
    EXPECT_EQ(s.admob.banner.faults.lostOnBackground, 1.0);
    EXPECT_EQ(s.admob.banner.faults.showWhenHidden, 0.5);
    EXPECT_EQ(s.admob.interstitial.paidGap, 2.0);
    EXPECT_EQ(s.admob.interstitial.faults.paidAfterClose, 1.0);
}

TEST(SimSettingsTest, BadInputIsAnErrorNamingTheFileAndTheKey) {
    struct Case {
        std::string json;
        std::vector<std::string> fragments;
    };
    // Nested far beyond any settings file, under a known key and at the top.
    std::string deepArray = R"({"timeScale": )", deepObject;
    // Both texts close every bracket they open, so depth is what the parser has to object to. The
    // outer object is level 1 and 256 levels are allowed. In the array text the first "[" is at
    // column 15, so level 257 opens at 14 + 256 = 270. In the object text each level takes 10
    // characters, so level 257 opens at 256 * 10 + 1 = 2561.
    for (int i = 0; i < 100000; ++i) {
        deepArray += "[";
        deepObject += R"({"admob": )";
    }
    deepArray += std::string(100000, ']') + "}";
    deepObject += "1" + std::string(100000, '}');
    // Keys are matched by exact case, and the error for "fillrate" must also offer "fillRate".
    // Some keys are known in one place and unknown in another: rewardAfterClose is accepted for
    // admob.rewarded but refused for admob.interstitial.
    const std::vector<Case> cases = {
        {R"({"admob": {"banner": {"fillrate": 0.5}}})",
         {"sim.json", "unknown key \"admob.banner.fillrate\"", "fillRate"}},
        {R"({"speed": 2})", {"sim.json", "unknown key \"speed\""}},
        {R"({"admob": {"banner": {"fillRate": "high"}}})",
         {"sim.json", "\"admob.banner.fillRate\"", "expected a number", "\"high\""}},
        {R"({"max": {"rewarded": {"fillRate": 1.5}}})",
         {"\"max.rewarded.fillRate\"", "from 0 to 1", "1.5"}},
        {R"({"admob": {"interstitial": {"faults": {"rewardAfterClose": 1}}}})",
         {"unknown key \"admob.interstitial.faults.rewardAfterClose\""}},
        {R"({"admob": {"banner": {"showDuration": 3}}})",
         {"unknown key \"admob.banner.showDuration\""}},
        {R"({"max": {"banner": {"paidMicros": 3}}})",
         {"unknown key \"max.banner.paidMicros\"", "revenue"}},
        {R"({"admob": {"currencyCode": "dollars"}})", {"\"admob.currencyCode\"", "ISO 4217"}},
        {R"({"max": {"networkNames": []}})", {"\"max.networkNames\"", "at least one"}},
        {R"({"max": {"networkNames": ["ok", 3]}})",
         {"\"max.networkNames[1]\"", "expected a string"}},
        {R"({"consent": {"geography": "Europe"}})",
         {"\"consent.geography\"", "\"EEA\" or \"notEEA\""}},
        {R"({"firebase": {"dependencyStatus": "Fine"}})",
         {"\"firebase.dependencyStatus\"", "UnavailableOther"}},
        {R"({"gameAnalytics": {"remoteConfigs": {"Menu": 2}}})",
         {"\"gameAnalytics.remoteConfigs.Menu\"", "expected a string"}},
        {R"({"offline": "yes"})", {"\"offline\"", "true or false"}},
        {R"({"timeScale": 0})", {"\"timeScale\""}},
        {R"({"seed": -1})", {"\"seed\"", "at least 0"}},
        {R"({"preset": "harsh"})", {"\"preset\"", "\"realistic\"", "\"harsh\""}},
        {R"({"admob": {"banner": {"faults": {"rewardNever": 1}}}})",
         {"unknown key \"admob.banner.faults.rewardNever\""}},
        {R"({"max": {"interstitial": {"rewardGap": 1}}})",
         {"unknown key \"max.interstitial.rewardGap\""}},
        {R"([1, 2])", {"sim.json", "object at the top"}},
        {"{\"seed\": 1,\n \"admob\": {", {"sim.json", "not valid JSON", "line 2"}},
        {R"({"timeScale": 1e999})",
         {"sim.json: not valid JSON at line 1, column 15", "number overflow", "1e999"}},
        {"1e1021", {"sim.json: not valid JSON at line 1, column 1", "number overflow"}},
        {deepArray, {"sim.json: ", "nested deeper than 256 levels", "column 270"}},
        {deepObject, {"sim.json: ", "nested deeper than 256 levels", "column 2561"}},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters because the two deep texts run to 200,015 and
        // 1,100,001 characters, which would drown a failure message.
        SCOPED_TRACE(c.json.substr(0, 80));
        const auto result = ParseSimSettings(c.json, "sim.json");
        // Input that is wrongly accepted ends the whole test here, so the cases after it do not
        // run.
        ASSERT_FALSE(result);
        for (const auto& fragment : c.fragments)
            EXPECT_NE(result.error.find(fragment), std::string::npos) << result.error;
    }
}

TEST(SimSettingsTest, LoadReadsTheFileAndReportsAMissingOne) {
    test::TempDir dir;
    const auto file = dir.Path() / "sim.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadSimSettings opens the file.
    std::ofstream(file) << R"({"offline": true})";
    const auto loaded = LoadSimSettings(file);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_TRUE(loaded.settings->offline);

    const auto missing = LoadSimSettings(dir.Path() / "nope.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error.find("nope.json"), std::string::npos) << missing.error;

    const auto folder = LoadSimSettings(dir.Path());
    ASSERT_FALSE(folder);
    // The full text is compared here, not a fragment, so a change to the path format or the
    // wording shows up at once.
    EXPECT_EQ(folder.error, dir.Path().string() + ": is a folder, not a simulator settings file");
}

}  // namespace
}  // namespace lh::sdk::sim
