// The enemies of the shipped levels, in the real gameplay scene: each one patrols, turning at the
// pits and walls around it, and none walks off or gets parked against an obstacle.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.hpp"
#include "gameplay/EnemyAI.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

class EnemyInLevelTest : public ::testing::TestWithParam<int> {
protected:
    fs::path data = fs::temp_directory_path() / ("ledgehop-enemies-" + std::to_string(::getpid()));

    void TearDown() override {
        Log::SetEnabled(true);
        std::error_code ec;
        fs::remove_all(data, ec);
    }
};

TEST_P(EnemyInLevelTest, EveryEnemyTurnsAtItsPitsAndWallsAndStaysOnItsPlatform) {
    GameConfig config;
    config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
    config.dataDir = data;
    config.development = true;  // a release build switches the debug lines off
    Game game(config);
    GameManager::Instance().LevelSelected = GetParam();
    std::string error;
    ASSERT_TRUE(game.Start(std::string("GamePlay"), error)) << error;
    game.RunHeadless(std::nullopt, 1L);  // the level's objects are live

    struct Watch {
        EnemyAI* ai;
        float startY;
        float lastSpeed;
        int turns = 0;
        float drift = 0;  // largest distance from the starting height
    };
    std::vector<Watch> watches;
    for (EnemyAI* ai : game.engine().FindObjectsOfType<EnemyAI>())
        watches.push_back({ai, ai->transform().Position().y, ai->moveSpeed});
    ASSERT_FALSE(watches.empty()) << "level " << GetParam() << " has no enemy";

    constexpr double kSeconds = 30;
    const long frames = static_cast<long>(kSeconds / Game::kHeadlessFrame);
    for (long f = 0; f < frames; ++f) {
        game.RunHeadless(std::nullopt, 1L);
        for (Watch& w : watches) {
            if (w.ai->moveSpeed * w.lastSpeed < 0) ++w.turns;
            w.lastSpeed = w.ai->moveSpeed;
            w.drift = std::max(w.drift, std::fabs(w.ai->transform().Position().y - w.startY));
        }
    }
    for (const Watch& w : watches) {
        const std::string who = w.ai->gameObject().Path() + " at x " +
                                std::to_string(w.ai->transform().Position().x);
        EXPECT_GE(w.turns, 2) << who;
        EXPECT_LE(w.drift, 0.1f) << who;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EnemyInLevelTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace lh
