// The character in the real gameplay scene: the prefab, the level's merged floor colliders and
// the scene's button bindings working together.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.hpp"
#include "flow/Main.hpp"
#include "gameplay/PlayerController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

class PlayerInLevelTest : public ::testing::Test {
protected:
    fs::path data = fs::temp_directory_path() / ("ledgehop-player-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    PlayerController* player = nullptr;
    int level = 0;  // the level GamePlay plays

    void SetUp() override {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = data;
        config.development = true;  // a release build switches the debug lines off
        game = std::make_unique<Game>(config);
        GameManager::Instance().LevelSelected = level;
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
    float Y() const { return player->transform().Position().y; }
    void Frames(long n) { game->RunHeadless(std::nullopt, n); }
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

// Short taps of every jump input, the way a player's finger makes them: 1, 2 and 3 frames of
// 1/60 s, begun at each of six successive frames. Six frames are one cycle of the 0.1 s jump
// poll and of 1/60 s frames against 0.02 s physics steps, so the taps meet every phase of both.
// Each tap is one jump of the height that the impulse and gravity give: v0 = jumpForce / mass
// rises, in semi-implicit Euler steps of dt, to v0^2 / 2g - v0 dt / 2. A doubled impulse would
// reach four times as high.
TEST_F(PlayerInLevelTest, EveryShortJumpTapJumpsOnceAtTheNormalHeight) {
    enum class Source { Space, Button, GamepadA };
    InputState& input = InputState::Of(game->engine());
    Rigidbody2D& body = *player->rb;
    GameObject* jumpButton = game->engine().Find("GameUI/Jump");
    ASSERT_NE(jumpButton, nullptr);
    std::optional<Rect> rect = jumpButton->GetComponent<RectTransform>()->ScreenRect();
    ASSERT_TRUE(rect.has_value());
    const Vector2 onButton = rect->center();
    const Vector2 away{rect->center().x / 2, rect->center().y * 2};  // no button there

    const float v0 = player->jumpForce / body.mass();
    const float g = -Physics2D::gravity().y * body.gravityScale();
    const float dt = game->engine().time().fixedDeltaTime;
    const float height = v0 * v0 / (2 * g) - v0 * dt / 2;

    auto press = [&](Source s, bool down) {
        switch (s) {
            case Source::Space:
                down ? input.PressKey(Key::Space) : input.ReleaseKey(Key::Space);
                break;
            case Source::GamepadA:
                down ? input.PressKey(Key::GamepadA) : input.ReleaseKey(Key::GamepadA);
                break;
            case Source::Button:
                down ? input.TouchBegin(0, onButton) : input.TouchEnd(0, onButton);
                break;
        }
    };
    const char* names[] = {"Space", "a touch of the on-screen button", "gamepad A"};
    for (Source source : {Source::Space, Source::Button, Source::GamepadA}) {
        for (int length = 1; length <= 3; ++length) {
            for (int phase = 0; phase < 6; ++phase) {
                SCOPED_TRACE(std::string(names[static_cast<int>(source)]) + ", " +
                             std::to_string(length) + " frames at phase " + std::to_string(phase));
                if (source == Source::Button) {
                    // The keys used before hid the on-screen controls; a touch brings them back.
                    input.TouchBegin(1, away);
                    Frames(1);
                    input.TouchEnd(1, away);
                    Frames(1);
                }
                while (game->engine().time().frameCount % 6 != static_cast<std::uint64_t>(phase))
                    Frames(1);
                ASSERT_TRUE(player->isGrounded);
                const float y0 = Y();
                float top = y0, lastVy = body.velocity().y;
                int jumps = 0;
                // A jump shows as a frame whose speed grew by more than half of v0, upward (a
                // landing stops a fall, which is a gain too, but to no upward speed).
                auto frame = [&] {
                    Frames(1);
                    const float vy = body.velocity().y;
                    if (vy - lastVy > v0 / 2 && vy > v0 / 2) ++jumps;
                    lastVy = vy;
                    top = std::max(top, Y());
                };
                press(source, true);
                for (int i = 0; i < length; ++i) frame();
                press(source, false);
                for (int i = 0; i < 150; ++i) frame();  // up, down and settled again
                EXPECT_EQ(jumps, 1);
                EXPECT_NEAR(top - y0, height, 0.03f * height);
            }
        }
    }
}

class PlayerInLevelTwoTest : public PlayerInLevelTest {
protected:
    PlayerInLevelTwoTest() { level = 1; }
};

// Level 2 with the right arrow held from the start and never pressed again: the character hops
// up the step, climbs the wall and runs on after each sequence, the tick after it ends.
TEST_F(PlayerInLevelTwoTest, AHeldRunKeyCarriesTheCharacterOverTheHopAndTheClimb) {
    InputState::Of(game->engine()).PressKey(Key::RightArrow);
    const float wallEnd = 32 - 14;  // the wall's far edge: map x 32, the level root at x -14
    int sequences = 0;
    bool wasClimbing = false;
    long endedAt = -1;
    for (long f = 0; f < 60 * 15 && X() < wallEnd + 1; ++f) {
        Frames(1);
        if (player->isclimbing && !wasClimbing) ++sequences;
        if (!player->isclimbing && wasClimbing) endedAt = f;
        if (endedAt >= 0 && f == endedAt + 2) {
            SCOPED_TRACE("sequence " + std::to_string(sequences));
            EXPECT_TRUE(player->ismove) << "runs on after the sequence";
            endedAt = -1;
        }
        wasClimbing = player->isclimbing;
        ASSERT_FALSE(player->gameManager->isover) << "at x " << X();
    }
    EXPECT_EQ(sequences, 2) << "the hop and the climb";
    EXPECT_GT(X(), wallEnd) << "over the wall";
}

}  // namespace
}  // namespace lh
