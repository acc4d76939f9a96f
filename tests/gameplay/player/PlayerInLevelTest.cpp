// The character in the real gameplay scene: the prefab, the level's merged floor colliders and
// the scene's button bindings working together.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.hpp"
#include "flow/Main.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

class PlayerInLevelTest : public ::testing::Test {
protected:
    fs::path data = fs::temp_directory_path() / ("ledgehop-player-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    PlayerController* player = nullptr;

    void SetUp() override {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = data;
        config.development = true;  // a release build switches the process-wide log off
        game = std::make_unique<Game>(config);
        std::string error;
        ASSERT_TRUE(game->Start(std::string("GamePlay"), error)) << error;
        game->RunHeadless(1.0, std::nullopt);
        GameObject* o = game->engine().Find("Player");
        ASSERT_NE(o, nullptr);
        player = o->GetComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        game.reset();
        Log::SetEnabled(true);
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    float X() const { return player->transform().Position().x; }
};

TEST_F(PlayerInLevelTest, TheCharacterStandsRunsAndJumpsFromTheScenesButtons) {
    EXPECT_TRUE(player->isGrounded) << "its own two colliders and the level's floor";
    InputState& input = InputState::Of(game->engine());

    input.ActionPress(InputState::kActionRight);
    game->RunHeadless(0.5, std::nullopt);
    const float x0 = X();
    game->RunHeadless(0.5, std::nullopt);
    EXPECT_NEAR(X() - x0, 0.5f * player->movingSpeed, 0.15f);
    EXPECT_FALSE(player->facingRight);
    input.ActionRelease(InputState::kActionRight);

    input.ActionPress(InputState::kActionJump);
    game->RunHeadless(0.15, std::nullopt);
    input.ActionRelease(InputState::kActionJump);
    EXPECT_FALSE(player->isGrounded);
    EXPECT_GT(player->rb->velocity().y, 1.0f);
    game->RunHeadless(2.0, std::nullopt);
    EXPECT_TRUE(player->isGrounded) << "landed again";
    EXPECT_FALSE(player->gameManager->isover);
}

}  // namespace
}  // namespace lh
