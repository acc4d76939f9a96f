// Recordings that are not what they should be: a bad file ends --replay with status 2 and a
// line naming the file; frames longer than the engine plays keep the simulators' clock with
// the game's; and no move of that clock releases callbacks without end.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/ReplayRun.hpp"
#include "app/SdkSetup.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"

namespace lh {
namespace {

std::filesystem::path GameAssets() { return std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets"; }

// A folder of its own, apart from other runs of the suite (a sanitizer tree's, say).
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name)
        : m_path(std::filesystem::temp_directory_path() /
                 (name + ("-" + std::to_string(std::random_device{}())))) {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(ReplayFaults, ABadFileEndsWithStatusTwoAndALineNamingIt) {
    ScratchFolder dir("ledgehop-replay-faults-test");
    const std::string header = R"({"format": "ledgehop-input", "version": 1, "frames": 3)";
    struct Case {
        const char* file;
        std::string text;  // empty: the file is a folder
        std::string said;  // what the line says after the file's name
    };
    const std::vector<Case> cases = {
        {"folder.json", "", "is a folder, not a recording"},
        {"format.json", R"({"format": 5, "version": 1, "frames": 3})", "not an input recording"},
        {"broken.json", header + ",\n  \"meta\": {\"scene\": }}",
         "not valid JSON at line 2, column 21: syntax error while parsing value"},
        {"huge.json", header + R"(, "meta": {"level": 1e999}})",
         "not valid JSON at line 1, column 75: number overflow parsing '1e999'"},
        {"no-scene.json", header + R"(, "meta": {"expect": {"result": "won"}}})",
         "\"meta.scene\" must name the first scene"},
        {"bad-level.json",
         header +
             R"(, "meta": {"scene": "GamePlay", "level": "one", "expect": {"result": "won"}}})",
         "\"meta.level\" must be a level index"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = dir.path() / c.file;
        if (c.text.empty())
            std::filesystem::create_directories(file);
        else
            std::ofstream(file) << c.text;
        CommandLine cl;
        cl.replay = file;
        testing::internal::CaptureStderr();
        const int status = RunReplay(cl, GameAssets());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << c.file;
        EXPECT_NE(err.find("ledgehop: --replay \"" + file.string() + "\": " + c.said),
                  std::string::npos)
            << c.file << ": " << err;
    }
}

// A recording whose frames claim to last ages plays as the engine plays any frame: at most its
// longest frame. The simulators' clock moves with the game's, so the banner's refresh and the
// analytics do not run through years of simulated time in one frame.
TEST(ReplayFaults, FramesLongerThanTheEnginePlaysMoveTheSdkClockOnlyAsFarAsTheGame) {
    InputRecording recording;
    recording.frames = 30;
    recording.frameTime = 1e30f;  // a recording made in code: the reader would have cut it
    recording.frameDurations[4] = std::numeric_limits<float>::infinity();
    const ReplayMeta meta{"GamePlay", 0, 5489u, {{"result", "playing"}}};
    ReplaySession session(recording, meta, {GameAssets(), {}, false, {}, {}, {}});
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    while (session.Step()) {
    }
    const double played = 30 * static_cast<double>(InputRecording::kMaxFrameTime);
    EXPECT_NEAR(session.engine().time().unscaledTime, played, 1e-3);
    EXPECT_NEAR(session.game().sdk().simulators().Scheduler().Now(), played, 1e-3);
}

TEST(ReplayFaults, TheReaderCutsLongFramesAndTheReplaySaysSo) {
    ScratchFolder dir("ledgehop-replay-long-frames-test");
    const std::filesystem::path file = dir.path() / "long.json";
    std::ofstream(file) << R"({"format": "ledgehop-input", "version": 1, "frames": 30,
        "frameTime": 1e30, "dt": {"4": 1e300},
        "meta": {"scene": "GamePlay", "expect": {"result": "playing"}}})";
    CommandLine cl;
    cl.replay = file;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunReplay(cl, GameAssets()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"" + file.string() +
                       "\": \"frameTime\" 1e+30 s is longer than a frame lasts; every frame "
                       "plays 0.333333 s"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\"dt\": 1 frame(s) from frame 4"), std::string::npos) << err;
}

// A callback that posts itself again at once would keep one move of the clock busy for ever.
TEST(ReplayFaults, OneMoveOfTheSdkClockReleasesABoundedNumberOfCallbacks) {
    ScratchFolder dir("ledgehop-sdk-clock-test");
    sdk::sim::SimSettings settings;
    SdkSetup sdks(settings, dir.path(), {}, true);
    sdk::sim::ManualScheduler& clock = *sdks.simulators().Manual();
    ASSERT_EQ(clock.PendingCount(), 0u);
    std::size_t ran = 0;
    std::function<void()> again = [&] {
        ++ran;
        clock.Post(0, again, "again");
    };
    clock.Post(0.5, again, "again");
    LogCapture log;
    sdks.AdvanceClock(1.0);
    EXPECT_EQ(ran, SdkSetup::kMaxReleasesPerAdvance);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.5);  // stopped at the last release, not at the move's end
    EXPECT_TRUE(log.Contains("10000 callbacks fell due in one move of 1.000000 s"));

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0}) {
        sdks.AdvanceClock(bad);
        EXPECT_DOUBLE_EQ(clock.Now(), 0.5) << bad;
    }
    EXPECT_EQ(ran, SdkSetup::kMaxReleasesPerAdvance);
    EXPECT_TRUE(log.Contains("SDK clock: cannot move by nan s"));
    clock.Shutdown();  // drops the loop before `again` goes
}

}  // namespace
}  // namespace lh
