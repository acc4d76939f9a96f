#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "app/Game.hpp"
#include "ads/AdsManager.hpp"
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
        Game game(Config(data));
        std::string error;
        ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
        EXPECT_EQ(game.engine().ActiveScene().name, "Startup");
        EXPECT_EQ(game.RunHeadless(0.8, std::nullopt), 48);
        EXPECT_EQ(game.engine().ActiveScene().name, "Startup") << "the intro lasts 0.9 s";
        EXPECT_EQ(game.RunHeadless(2.2, std::nullopt), 132);
        EXPECT_NEAR(game.engine().time().time, 3.0, 1e-6);
        EXPECT_EQ(game.engine().ActiveScene().name, "0.Main Menu");
        // What the start-up scene brought lives on in the menu.
        EXPECT_NE(AdsManager::Instance(), nullptr);
        EXPECT_NE(Analytics::inst(), nullptr);
        EXPECT_NE(firebasecall::Instance(), nullptr);
        EXPECT_EQ(game.RunHeadless(std::nullopt, 7L), 7);
    }
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
    EXPECT_TRUE(fs::exists(data / "ledgehop.log"));
}

TEST(HeadlessRun, SameSeedSameRun) {
    auto run = [](const char* name) {
        Game game(Config(TempDir(name)));
        std::string error;
        EXPECT_TRUE(game.Start(std::string("Startup"), error)) << error;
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
    c.assetsDir = TempDir("empty-assets");
    Game game(c);
    std::string error;
    EXPECT_FALSE(game.Start(std::nullopt, error));
    EXPECT_NE(error.find("build.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

TEST(SdkSettings, SimFileErrorsNameFileAndKeyAndOfflineForcesNetworkFailures) {
    fs::path dir = TempDir("sim");
    std::ofstream(dir / "sim.json") << R"({"admob": {"banner": {"fillRate": "high"}}})";
    sdk::sim::SimSettings settings;
    std::string error;
    EXPECT_FALSE(SdkSetup::LoadSettings(dir / "sim.json", false, settings, error));
    EXPECT_NE(error.find("sim.json"), std::string::npos) << error;
    EXPECT_NE(error.find("fillRate"), std::string::npos) << error;

    std::ofstream(dir / "ok.json") << R"({"seed": 7})";
    ASSERT_TRUE(SdkSetup::LoadSettings(dir / "ok.json", true, settings, error)) << error;
    EXPECT_EQ(settings.seed, 7u);
    EXPECT_TRUE(settings.offline);
}

}  // namespace
}  // namespace lh
