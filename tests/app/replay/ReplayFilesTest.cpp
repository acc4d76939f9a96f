// Every recording in assets/replays/ must still win (or end as it expects) when played again.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/ReplayRun.hpp"
#include "flow/PrefKeys.hpp"
#include "gameplay/ControlSettings.hpp"

namespace lh {
namespace {

// Plays recordings through the same RunReplay call that --replay uses and judges each by its
// status: 0 when the run ends as its recording expects, 1 when it ends otherwise, 2 when the file
// cannot be read. The shipped recordings are listed from the assets folder while the tests are
// registered, so a new file there gets its own test without a change here. The remaining tests
// make their own recordings under the temp folder, to show that a wrong expectation does fail and
// that recorded assists reach the engine but not its preferences.
std::filesystem::path AssetsDir() { return std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets"; }

std::vector<std::filesystem::path> ShippedReplays() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception during test
    // registration; the first test then reports that nothing was found.
    for (auto& entry : std::filesystem::directory_iterator(AssetsDir() / "replays", ec))
        if (entry.path().extension() == ".json") out.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of the tests the same on every
    // machine.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ShippedReplays, ThereIsOneWinPerLevelAndARevivalPerWorld) {
    auto replays = ShippedReplays();
    ASSERT_FALSE(replays.empty()) << "no recordings in " << (AssetsDir() / "replays");
    int levels = 0;
    // Levels are counted by probing level1.tmj, level2.tmj and so on; the first gap ends the
    // count, so numbering must stay contiguous for every level to be checked.
    while (std::filesystem::exists(AssetsDir() / "levels" /
                                   ("level" + std::to_string(levels + 1) + ".tmj")))
        ++levels;
    int revivals = 0;
    // ends_with adds 0 or 1: "level2_revive" counts, "level2" does not.
    for (const auto& file : replays) revivals += file.stem().string().ends_with("_revive");
    for (int n = 1; n <= levels; ++n)
        EXPECT_TRUE(std::filesystem::exists(AssetsDir() / "replays" /
                                            ("level" + std::to_string(n) + ".json")))
            << "level " << n << " has no replay";
    EXPECT_GE(revivals, 3) << "a revival through the rewarded ad in each world";
}

// One test per recording, so that ctest plays them side by side.
class ShippedReplay : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ShippedReplay, HoldsItsExpectation) {
    CommandLine cl;
    cl.replay = GetParam();
    EXPECT_EQ(RunReplay(cl, AssetsDir()), 0) << GetParam().filename();
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedReplay, ::testing::ValuesIn(ShippedReplays()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info) {
                             // The stem becomes part of the test's name, where gtest accepts only
                             // letters, digits and underscores, and no duplicates. A recording
                             // called "level2-revive.json" would break the registration.
                             return info.param.stem().string();
                         });

TEST(ShippedReplays, ARecordingThatExpectsTheWrongEndFails) {
    auto dir = std::filesystem::temp_directory_path() / "ledgehop-replay-files-test";
    std::filesystem::create_directories(dir);
    InputRecording r;
    r.frames = 60;  // one second of standing still: the level is still being played
    r.meta = ReplayMeta{"GamePlay", 0, 5489u, {{"result", "won"}}}.ToJson();
    std::string error;
    ASSERT_TRUE(r.Save(dir / "still.json", error)) << error;
    CommandLine cl;
    cl.replay = dir / "still.json";
    EXPECT_EQ(RunReplay(cl, AssetsDir()), 1);

    // The frames stay the same and only the expectation changes, so the status 1 above came from
    // comparing the end, not from playing.
    r.meta["expect"] = {{"result", "playing"}, {"scene", "GamePlay"}};
    ASSERT_TRUE(r.Save(dir / "still.json", error)) << error;
    EXPECT_EQ(RunReplay(cl, AssetsDir()), 0);

    // The object is never closed, so parsing fails before any frame is played.
    std::ofstream(dir / "broken.json") << "{\"format\": \"ledgehop-input\"";
    cl.replay = dir / "broken.json";
    EXPECT_EQ(RunReplay(cl, AssetsDir()), 2);
    std::filesystem::remove_all(dir);
}

// A replay plays with the assists it recorded and stores nothing of them.
TEST(ShippedReplays, AReplayPlaysWithTheAssistsItRecorded) {
    auto data = std::filesystem::temp_directory_path() / "ledgehop-replay-assists-test";
    std::filesystem::remove_all(data);
    InputRecording r;
    r.frames = 5;
    // The two assists are set opposite to each other and swapped in the second pass, so neither
    // ignored values nor mixed-up fields could pass both times, whatever the defaults are.
    for (bool on : {false, true}) {
        ReplayMeta meta{"GamePlay", 0, 5489u, {{"result", "playing"}}};
        meta.coyoteTime = on;
        meta.jumpBuffer = !on;
        ReplaySession session(r, meta, {AssetsDir(), data, false, std::nullopt, std::nullopt, {}});
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;
        while (session.Step()) {
        }
        const ControlSettings& settings = ControlSettings::Of(session.engine());
        EXPECT_EQ(settings.coyoteTime(), on);
        EXPECT_EQ(settings.jumpBuffer(), !on);
        EXPECT_FALSE(session.engine().prefs().HasKey(PrefKeys::kCoyoteTime));
        EXPECT_FALSE(session.engine().prefs().HasKey(PrefKeys::kJumpBuffer));
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace lh
