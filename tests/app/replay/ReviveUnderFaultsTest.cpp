// The revive replay under the realistic simulator preset and under each ad-SDK fault: the run
// plays to its end, a watched rewarded ad revives once, an ad that pays no reward or that the
// player skips never does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ReplayRun.hpp"

namespace lh {
namespace {

std::filesystem::path Assets() { return std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets"; }

struct FaultSetting {
    const char* name;
    const char* json;  // the --sim file
    int revives;       // what the watched (or skipped) ad must bring
    // The revive comes when the recording expects it, so the level is won as recorded; a
    // reward that comes seconds later (or the realistic preset's slower events) leaves the
    // recorded input out of step with the level, and the run is only required to go on.
    bool wins = false;
};

constexpr FaultSetting kSettings[] = {
    {"realistic", R"({"preset": "realistic"})", 1},
    {"reward three seconds after the close",
     R"({"admob": {"rewarded": {"rewardGap": 3, "faults": {"rewardAfterClose": 1}}},
         "max": {"rewarded": {"rewardGap": 3, "faults": {"rewardAfterClose": 1}}}})",
     1},
    {"reward two seconds before the close",
     R"({"admob": {"rewarded": {"rewardGap": 2}}, "max": {"rewarded": {"rewardGap": 2}}})", 1,
     true},
    {"paid after the close",
     R"({"admob": {"rewarded": {"faults": {"paidAfterClose": 1}}},
         "max": {"rewarded": {"faults": {"paidAfterClose": 1}}}})",
     1, true},
    {"paid held until the next show",
     R"({"max": {"rewarded": {"faults": {"latePaid": 1}}}})", 1, true},
    {"duplicate events",
     R"({"admob": {"rewarded": {"faults": {"duplicateEvents": 1}}},
         "max": {"rewarded": {"faults": {"duplicateEvents": 1}}}})",
     1, true},
    {"MAX never answers, AdMob fills in",
     R"({"max": {"rewarded": {"faults": {"neverAnswer": 1}}}})", 1, true},
    {"MAX fails to show", R"({"max": {"rewarded": {"faults": {"showFailure": 1}}}})", 0},
    {"slow start-up", R"({"admob": {"initLatency": 8}, "max": {"initLatency": 8}})", 1, true},
    {"reward never fires",
     R"({"admob": {"rewarded": {"faults": {"rewardNever": 1}}},
         "max": {"rewarded": {"faults": {"rewardNever": 1}}}})",
     0},
    {"skipped", R"({"headless": {"watchToEnd": false}})", 0},
};

TEST(ReviveUnderFaults, AWatchedAdRevivesOnceAndASkippedOrUnpaidOneNever) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "ledgehop-revive-under-faults";
    std::filesystem::create_directories(dir);
    InputRecording recording;
    ReplayMeta meta;
    std::string error;
    ASSERT_TRUE(InputRecording::Load(Assets() / "replays" / "level2_revive.json", recording,
                                     error) &&
                ReplayMeta::FromJson(recording.meta, meta, error))
        << error;
    for (const FaultSetting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        const std::filesystem::path sim = dir / "sim.json";
        std::ofstream(sim) << setting.json;
        ReplaySessionOptions options;
        options.assetsDir = Assets();
        options.simFile = sim;
        ReplaySession session(recording, meta, options);
        ASSERT_TRUE(session.Start(error)) << error;
        while (session.Step()) {
        }
        const nlohmann::json report = session.Report();
        EXPECT_EQ(report["scene"], "GamePlay") << report.dump();
        EXPECT_EQ(report["revives"], setting.revives) << report.dump();
        // Playable: the run went on to the recording's end in the level, where it died first.
        EXPECT_GE(report["fails"].get<int>(), 1) << report.dump();
        EXPECT_EQ(report["frames"], recording.frames) << report.dump();
        if (setting.wins) {
            EXPECT_EQ(report["result"], "won") << report.dump();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lh
