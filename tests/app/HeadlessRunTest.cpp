/*
 * Runs the game without a window in two ways: as a Game object inside the test, and as the real
 * program started in a process of its own. The tests then look at the scene, the clock and the
 * files left in the data directory, and run things twice to show that equal input gives equal
 * output. Runs get their own folder from TempDir, so saved state does not pass from one to
 * another. Simulator settings are also loaded directly, to check their errors and the offline
 * switch.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;  // handed on to the program the tests start

#include "app/Game.hpp"
#include "ads/AdsManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "flow/Analytics.hpp"
#include "flow/firebasecall.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

// Every folder a test makes goes when the test program ends.
struct TempDirs {
    std::vector<fs::path> made;
    ~TempDirs() {
        std::error_code ec;
        for (auto& d : made) fs::remove_all(d, ec);
    }
};
TempDirs g_tempDirs;

// Calling this twice with one name empties the folder made the first time, so a name must be used
// once per test program unless that is wanted.
fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string("ledgehop-app-") + name + "-" +
                                                std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_tempDirs.made.push_back(dir);
    return dir;
}

GameConfig Config(const fs::path& data) {
    GameConfig c;
    c.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
    c.dataDir = data;
    return c;
}

TEST(HeadlessRun, StartupIntroLeadsToTheMenuWithTheKitAliveAndWritesTheDataDirectory) {
    fs::path data = TempDir("run");
    {
        // The inner block destroys the game before the files are looked for, so whatever it writes
        // while closing is there too.
        Game game(Config(data));
        std::string error;
        ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
        EXPECT_EQ(game.engine().ActiveScene().name, "Startup");
        // Headless time moves at 60 frames a second: 0.8 s is 48 frames, and 2.2 s more is 132.
        // Together the 180 frames make the 3.0 s checked below, well past the intro's 0.9 s.
        EXPECT_EQ(game.RunHeadless(0.8, std::nullopt), 48);
        EXPECT_EQ(game.engine().ActiveScene().name, "Startup") << "the intro lasts 0.9 s";
        EXPECT_EQ(game.RunHeadless(2.2, std::nullopt), 132);
        EXPECT_NEAR(game.engine().time().time, 3.0, 1e-6);
        EXPECT_EQ(game.engine().ActiveScene().name, "0.Main Menu");
        // What the start-up scene brought lives on in the menu.
        EXPECT_NE(AdsManager::Instance(), nullptr);
        EXPECT_NE(Analytics::inst(), nullptr);
        EXPECT_NE(firebasecall::Instance(), nullptr);
        // With no time limit, the frame count alone ends the run.
        EXPECT_EQ(game.RunHeadless(std::nullopt, 7L), 7);
    }
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
    EXPECT_TRUE(fs::exists(data / "ledgehop.log"));
}

// Config sets no seed, so both runs take the default one. Each gets a new data folder, since
// preferences saved by the first could otherwise change the second. The pairs are compared
// exactly, not within a tolerance.
TEST(HeadlessRun, SameSeedSameRun) {
    auto run = [](const char* name) {
        Game game(Config(TempDir(name)));
        std::string error;
        EXPECT_TRUE(game.Start(std::string("Startup"), error)) << error;
        // The scale only tells two runs apart while it is changing; once the title has come to
        // rest, runs with different timing could agree.
        game.RunHeadless(0.4, std::nullopt);  // mid pop-in of the intro's title
        return std::make_pair(game.engine().device().RandomRange(0, 1000000),
                              game.engine().Find("Canvas/Title")->transform().LocalScale().x);
    };
    EXPECT_EQ(run("a"), run("b"));
}

TEST(HeadlessRun, UnknownSceneOrMissingAssetsIsAClearError) {
    {
        Game game(Config(TempDir("scene")));
        std::string error;
        EXPECT_FALSE(game.Start(std::string("Nowhere"), error));
        EXPECT_NE(error.find("Nowhere"), std::string::npos);
    }
    GameConfig c = Config(TempDir("assets"));
    // The folder exists but is empty, so the failure comes from the absent build.json and not from
    // an absent folder.
    c.assetsDir = TempDir("empty-assets");
    Game game(c);
    std::string error;
    EXPECT_FALSE(game.Start(std::nullopt, error));
    EXPECT_NE(error.find("build.json"), std::string::npos) << error;
}

// --- the program, headless --------------------------------------------------------------------

// Runs the ledgehop program with `args` (no shell), its output to `log`; its exit status.
int RunProgram(std::vector<std::string> args, const fs::path& log) {
    args.insert(args.begin(), LEDGEHOP_PROGRAM);
    // The pointers lead into the strings of args, so args must not change from here until the
    // program is spawned. posix_spawn finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added. Standard output must already be the log when
    // it is copied to standard error; the other way round, errors would go to the test's own
    // output.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    // Blocks until the program ends, so its files are complete when the caller reads them. An exit
    // status lies between 0 and 255, which leaves -1 free for a program that could not be started
    // or was ended by a signal.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The events of an analytics file, each without its wall-clock time.
std::vector<nlohmann::json> EventsOf(const fs::path& file) {
    std::vector<nlohmann::json> events;
    // A file that cannot be opened yields no lines and so an empty list, which the tests notice by
    // asking for events.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Without exceptions, a line that is not JSON parses to a discarded value. It is kept in
        // the list but is no object, so there is no time to erase from it.
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object()) event.erase("time");
        events.push_back(event);
    }
    return events;
}

TEST(HeadlessProgram, TwentySecondsFromTheStartSceneReachTheSdksAndRepeatExactly) {
    struct Run {
        std::vector<nlohmann::json> firebase, gameAnalytics;
        std::string report;
    };
    auto run = [](const char* name) {
        // Data, report and output sit side by side in one folder for each run, so the two runs
        // share nothing but the seed and the length.
        const fs::path dir = TempDir(name);
        const fs::path data = dir / "data";
        const fs::path report = dir / "report.json";
        EXPECT_EQ(RunProgram({"--headless", "--seconds", "20", "--seed", "7", "--data-dir",
                              data.string(), "--report", report.string()},
                             dir / "out.txt"),
                  0);
        // The report is kept as raw text and compared whole. Anything in it that depended on the
        // folder's name or the time of day would make the two runs differ.
        std::ifstream in(report);
        Run r{EventsOf(data / "analytics" / "firebase.jsonl"),
              EventsOf(data / "analytics" / "gameanalytics.jsonl"),
              std::string(std::istreambuf_iterator<char>(in), {})};
        return r;
    };
    const Run first = run("program-a");
    int impressions = 0;
    for (const auto& e : first.firebase)
        if (e.value("name", "") == "ad_impression") ++impressions;
    EXPECT_GT(impressions, 0) << "Firebase started and an ad was paid for within 20 s";
    EXPECT_FALSE(first.gameAnalytics.empty());
    // 20 s at 60 frames a second are 1200 frames.
    EXPECT_NE(first.report.find("\"frames\": 1200"), std::string::npos) << first.report;

    const Run second = run("program-b");
    EXPECT_EQ(second.firebase, first.firebase);
    EXPECT_EQ(second.gameAnalytics, first.gameAnalytics);
    EXPECT_EQ(second.report, first.report);
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

TEST(SdkSettings, SimFileErrorsNameFileAndKeyAndOfflineForcesNetworkFailures) {
    fs::path dir = TempDir("sim");
    // The fill rate is text here, and the error must lead to both the file and the key.
    std::ofstream(dir / "sim.json") << R"({"admob": {"banner": {"fillRate": "high"}}})";
    sdk::sim::SimSettings settings;
    std::string error;
    EXPECT_FALSE(SdkSetup::LoadSettings(dir / "sim.json", false, settings, error));
    EXPECT_NE(error.find("sim.json"), std::string::npos) << error;
    EXPECT_NE(error.find("fillRate"), std::string::npos) << error;

    std::ofstream(dir / "ok.json") << R"({"seed": 7})";
    // The file says nothing about being offline; the second argument alone must turn it on.
    ASSERT_TRUE(SdkSetup::LoadSettings(dir / "ok.json", true, settings, error)) << error;
    EXPECT_EQ(settings.seed, 7u);
    EXPECT_TRUE(settings.offline);
}

// Whatever scene a run starts in, GameAnalytics and Firebase are started before its first frame:
// the level's start event is kept and the revenue reports are on.
TEST(HeadlessRun, AnyFirstSceneStartsTheAnalyticsBeforeItsFirstFrame) {
    for (const char* scene : {"Startup", "GamePlay", "AdsTest"}) {
        SCOPED_TRACE(scene);
        const fs::path data = TempDir((std::string("first-") + scene).c_str());
        GameConfig config = Config(data);
        config.manualSdkClock = true;
        {
            // The events are read only after this block has destroyed the game, so those written
            // on closing are included.
            Game game(config);
            std::string error;
            ASSERT_TRUE(game.Start(std::string(scene), error)) << error;
            game.RunHeadless(1.0, std::nullopt);
            EXPECT_TRUE(FirebaseManager::hasInitialized().load());
        }
        // Only a run that starts in GamePlay is asked for a level's start event; for the other
        // scenes the check above is enough.
        if (std::string(scene) != "GamePlay") continue;
        const auto events = EventsOf(data / "analytics" / "gameanalytics.jsonl");
        bool levelStart = false;
        for (const auto& e : events)
            levelStart = levelStart || (e.value("type", "") == "progression" &&
                                        e.value("status", "") == "Start" &&
                                        e.value("progression01", "") == "Level_0");
        EXPECT_TRUE(levelStart) << "the start event of the first level was sent";
    }
}

}  // namespace
}  // namespace lh
