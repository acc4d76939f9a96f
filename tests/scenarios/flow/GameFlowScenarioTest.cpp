// The whole game headless on the real scenes and simulators: launch, intro, menu, a level won,
// the next level, back to the menu; then the stored progress as a later run finds it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.hpp"
#include "ads/AdsTestSupport.hpp"
#include "ads/FirebaseManager.hpp"
#include "app/Game.hpp"
#include "flow/Analytics.hpp"
#include "flow/Main.hpp"
#include "flow/SettingPopup.hpp"
#include "flow/firebasecall.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

GameConfig Config(const fs::path& data) {
    GameConfig c;
    c.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
    c.dataDir = data;
    return c;
}

/// Runs headless frames until `done` holds; false after `seconds` of game time without it.
bool RunUntil(Game& game, const std::function<bool()>& done, double seconds = 10) {
    const long frames = static_cast<long>(seconds / Game::kHeadlessFrame);
    for (long i = 0; i < frames; ++i) {
        if (done()) return true;
        game.RunHeadless(std::nullopt, 1L);
    }
    return done();
}

bool InScene(Game& game, const char* name) { return game.engine().ActiveScene().name == name; }

/// Runs until scene `name` is active, then one frame more so its behaviours have started.
bool Enter(Game& game, const char* name, double seconds) {
    if (!RunUntil(
            game, [&] { return InScene(game, name); }, seconds))
        return false;
    game.RunHeadless(std::nullopt, 1L);
    return true;
}

/// A tap on the button at `path`, as the event system delivers it.
void Tap(Game& game, const std::string& path) {
    GameObject* object = game.engine().Find(path);
    ASSERT_NE(object, nullptr) << path;
    auto* button = object->GetComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Press()) << path;
    button->Release(true);
}

/// Frames with real time passing, until the SDK simulators' real-time answers (the Firebase
/// dependency checks) have come; false when they do not within `wallSeconds`.
bool WaitForSdks(Game& game, const std::function<bool()>& done, double wallSeconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        game.RunHeadless(std::nullopt, 1L);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

/// Runs the game executable with `args` (no shell) and waits; its exit status, or -1.
int RunLedgehop(const std::vector<std::string>& args) {
    const std::string program = std::string(LEDGEHOP_BINARY_DIR) + "/ledgehop";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(GameFlowScenario, IntroMenuLevelWinNextLevelMenuThenASecondRunFindsTheProgress) {
    test::TempDir data;
    int wonCoins = 0;
    {
        Game game(Config(data.Path()));
        std::string error;
        ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
        ASSERT_TRUE(InScene(game, "Startup"));
        EXPECT_TRUE(Analytics::isNewUser()) << "a fresh data directory is a new user";

        // The intro leads to the menu, which seeds a fresh installation.
        ASSERT_TRUE(Enter(game, "0.Main Menu", 2));
        PreferenceStore& prefs = game.engine().prefs();
        EXPECT_EQ(prefs.GetInt("coins"), 500);
        EXPECT_EQ(prefs.GetInt("Level0"), 1);
        EXPECT_EQ(prefs.GetInt("Hand0"), 1);
        EXPECT_EQ(GameManager::Instance().loading, 1);
        EXPECT_NE(AdsManager::Instance(), nullptr) << "the kit lives from launch";

        // Both Firebase start-ups answer: the game's hooks and the kit's revenue pipeline.
        ASSERT_TRUE(WaitForSdks(game, [] {
            return FirebaseManager::hasInitialized().load() && firebasecall::Instance() &&
                   firebasecall::Instance()->firebaseInitialized;
        }));

        Tap(game, "Canvas/PlayButton");
        ASSERT_TRUE(Enter(game, "GamePlay", 3));
        EXPECT_EQ(GameManager::Instance().LevelSelected, 0);
        game.RunHeadless(1.0, std::nullopt);

        // Two coins, then the win path the exit door would take, then the next level.
        Main* main = game.engine().FindObjectOfType<Main>(true);
        ASSERT_NE(main, nullptr);
        main->OnCoins();
        main->OnCoins();
        wonCoins = 2 * Main::kCoinValue;
        main->OnLevelWin();
        EXPECT_EQ(prefs.GetInt("coins"), 500 + wonCoins) << "the win stores what it shows";
        EXPECT_EQ(prefs.GetInt("Level1"), 1);
        game.RunHeadless(0.5, std::nullopt);
        main->OnLoadNext();
        game.RunHeadless(std::nullopt, 2L);
        ASSERT_TRUE(InScene(game, "GamePlay"));
        EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
        EXPECT_FALSE(GameManager::Instance().HasCheckpoint);
        game.RunHeadless(1.0, std::nullopt);

        // Home from the level's settings panel.
        SettingPopup* settings = game.engine().FindObjectOfType<SettingPopup>(true);
        ASSERT_NE(settings, nullptr);
        settings->HomeBtn();
        ASSERT_TRUE(Enter(game, "0.Main Menu", 3));
        GameObject* level1 = game.engine().Find("Canvas/Levels/List/1");
        ASSERT_NE(level1, nullptr);
        game.RunHeadless(std::nullopt, 2L);
        EXPECT_TRUE(level1->GetChild(0)->activeSelf()) << "level 2 shows unlocked";
        game.RunHeadless(1.0, std::nullopt);
    }

    // What is on disk once the game is gone.
    {
        auto stored = SqlitePreferenceStore::Open(data.Path() / "prefs.sqlite3");
        EXPECT_EQ(stored->GetInt("coins"), 500 + wonCoins);
        EXPECT_EQ(stored->GetInt("Level"), 1);
        EXPECT_EQ(stored->GetInt("Level0"), 1);
        EXPECT_EQ(stored->GetInt("Level1"), 1);
        EXPECT_FALSE(stored->HasKey("Level2"));
        EXPECT_EQ(stored->GetInt("Hand0"), 1);
        EXPECT_EQ(stored->GetInt("HandSelected"), 0);
        EXPECT_EQ(stored->GetInt("IsFirstTime"), 1);
        EXPECT_EQ(stored->GetInt("Music"), 1);
        EXPECT_EQ(stored->GetInt("Volume"), 1);
        EXPECT_EQ(stored->GetInt("vibration"), 1);
        EXPECT_TRUE(stored->HasKey("FirstTimeHack"));
    }
    {
        std::ifstream events(data.Path() / "analytics" / "firebase.jsonl");
        std::string all((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find("level_start"), std::string::npos) << "firebasecall's start-up event";
    }

    // Another process on the same data passes the intro and finds the balance, not a new seed.
    if (fs::exists(fs::path(LEDGEHOP_BINARY_DIR) / "ledgehop")) {
        const fs::path report = data.Path() / "report.json";
        ASSERT_EQ(RunLedgehop({"--headless", "--data-dir", data.Path().string(), "--seconds", "2",
                               "--report", report.string()}),
                  0);
        std::ifstream in(report);
        const nlohmann::json summary = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(summary.is_discarded()) << report;
        EXPECT_EQ(summary.value("scene", ""), "0.Main Menu");
        EXPECT_EQ(summary.value("coins", -1), 500 + wonCoins);
    } else {
        ADD_FAILURE() << "build the ledgehop executable to run the second-process check";
    }

    // A second run on the same data: not a new user, and Play starts level 2.
    Game game(Config(data.Path()));
    std::string error;
    ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
    EXPECT_FALSE(Analytics::isNewUser());
    ASSERT_TRUE(Enter(game, "0.Main Menu", 2));
    EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
    EXPECT_EQ(game.engine().prefs().GetInt("coins"), 500 + wonCoins) << "not re-seeded";
    Tap(game, "Canvas/PlayButton");
    ASSERT_TRUE(Enter(game, "GamePlay", 3));
    EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
}

TEST(GameFlowScenario, MenuOnTheWinPanelKeepsTheCoinsShownAndTheNextLevel) {
    test::TempDir data;
    Game game(Config(data.Path()));
    std::string error;
    ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
    ASSERT_TRUE(Enter(game, "0.Main Menu", 2));
    Tap(game, "Canvas/PlayButton");
    ASSERT_TRUE(Enter(game, "GamePlay", 3));
    game.RunHeadless(1.0, std::nullopt);

    Main* main = game.engine().FindObjectOfType<Main>(true);
    ASSERT_NE(main, nullptr);
    main->OnCoins();
    main->OnCoins();
    main->OnLevelWin();
    game.RunHeadless(0.5, std::nullopt);
    GameObject* total = game.engine().Find("GameUI/Balance/Total");
    ASSERT_NE(total, nullptr) << "the win panel shows the balance";
    EXPECT_EQ(total->GetComponent<Text>()->text, "520");

    Tap(game, "GameUI/WinPanel/Window/Home");
    ASSERT_TRUE(Enter(game, "0.Main Menu", 3));
    game.RunHeadless(std::nullopt, 2L);
    PreferenceStore& prefs = game.engine().prefs();
    EXPECT_EQ(prefs.GetInt("coins"), 520);
    EXPECT_EQ(prefs.GetInt("Level"), 1);
    EXPECT_EQ(GameManager::Instance().LevelSelected, 1) << "Play starts the next level";
    GameObject* coins = game.engine().Find("Canvas/CoinBox/Coins");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->GetComponent<Text>()->text, "520");
    EXPECT_TRUE(game.engine().Find("Canvas/Levels/List/1")->GetChild(0)->activeSelf());
}

/// Runs `sql` on the store's file behind the game's back, as someone with the sqlite3 tool
/// would; the first column of the last row, or "" when there is none.
std::string RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string last;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &last, nullptr);
    }
    sqlite3_close(db);
    return last;
}

TEST(GameFlowScenario, AStoredBalanceBeyondThirtyTwoBitsIsNeitherReseededNorLost) {
    test::TempDir data;
    const fs::path file = data.Path() / "prefs.sqlite3";
    SqlitePreferenceStore::Open(file)->SetInt("coins", 1);
    RawSql(file, "UPDATE prefs SET value = 5000000000 WHERE key = 'coins'");
    {
        LogCapture log;
        Game game(Config(data.Path()));
        std::string error;
        ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
        ASSERT_TRUE(Enter(game, "0.Main Menu", 2));
        game.RunHeadless(std::nullopt, 2L);
        GameObject* coins = game.engine().Find("Canvas/CoinBox/Coins");
        ASSERT_NE(coins, nullptr);
        EXPECT_EQ(coins->GetComponent<Text>()->text, "2147483647");
        EXPECT_TRUE(log.Contains("holds 5000000000, beyond a signed 32-bit integer; it reads as "
                                 "2147483647"));
        EXPECT_TRUE(log.Contains("5000000000 stays in the file"));
    }
    EXPECT_EQ(RawSql(file, "SELECT value FROM prefs WHERE key = 'coins'"), "5000000000");
}

}  // namespace
}  // namespace lh
