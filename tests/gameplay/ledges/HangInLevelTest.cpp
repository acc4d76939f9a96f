// The bar of the third level in the real gameplay scene: once the character has swung off it, the
// bar can be grabbed again, also after the character died in the pit and was revived.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.hpp"
#include "flow/Main.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerController.hpp"
#include "gameplay/hangitem.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

class HangInLevelTest : public ::testing::Test {
protected:
    static constexpr int kBarLevel = 2;  // the level with the bar over a pit
    fs::path data = fs::temp_directory_path() / ("ledgehop-hang-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    PlayerController* player = nullptr;
    Main* level = nullptr;
    Vector3 barAt;

    void SetUp() override {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = data;
        config.development = true;  // a release build switches the debug lines off
        game = std::make_unique<Game>(config);
        GameManager::Instance().LevelSelected = kBarLevel;
        std::string error;
        ASSERT_TRUE(game->Start(std::string("GamePlay"), error)) << error;
        game->RunHeadless(1.0, std::nullopt);
        GameObject* o = game->engine().Find("Player");
        ASSERT_NE(o, nullptr);
        player = o->GetComponent<PlayerController>();
        level = game->engine().FindObjectOfType<Main>();
        auto* grip = game->engine().FindObjectOfType<hangitem>();
        ASSERT_TRUE(player && level && grip);
        barAt = grip->transform().Position();
    }
    void TearDown() override {
        game.reset();
        Log::SetEnabled(true);
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    /// Runs frames until `done` holds or `limit` seconds passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += Game::kHeadlessFrame) {
            if (done()) return true;
            game->RunHeadless(std::nullopt, 1L);
        }
        return done();
    }
    /// Puts the character just under the bar, within reach of its ledge sensor.
    bool GrabsTheBar() {
        player->rb->SetPosition({barAt.x, barAt.y - 1.2f});
        player->rb->SetVelocity({0, 0});
        return RunUntil([&] { return player->isclimbing; }, 0.2);
    }
};

TEST_F(HangInLevelTest, TheBarServesAgainAfterAHangAndAfterARevival) {
    ASSERT_TRUE(GrabsTheBar());
    ASSERT_TRUE(RunUntil([&] { return !player->isclimbing; }, 3));
    ASSERT_TRUE(RunUntil([&] { return player->isGrounded; }, 2));
    EXPECT_TRUE(GrabsTheBar()) << "the end of the first hang offers the bar again";
    ASSERT_TRUE(RunUntil([&] { return !player->isclimbing; }, 3));

    // Into the pit beside the bar, and back by a rewarded revive.
    InputState& input = InputState::Of(game->engine());
    input.ActionPress(InputState::kActionRight);
    ASSERT_TRUE(RunUntil([&] { return level->revivepannel->activeSelf(); }, 6));
    input.ActionRelease(InputState::kActionRight);
    level->currentreward = Main::kRewardRevive;
    level->foradmob();
    ASSERT_TRUE(RunUntil([&] { return !level->isover && player->gameObject().activeSelf(); }, 1));

    EXPECT_TRUE(GrabsTheBar()) << "the revived character finds the bar again";
}

}  // namespace
}  // namespace lh
