// The two jump assists, each a stored setting that is off by default: coyote time (a press a
// few physics steps after walking off an edge still jumps) and the jump buffer (a press a few
// steps before landing jumps on landing). Offsets count physics steps of 0.02 s.

#include <string>

#include "gameplay/ControlSettings.hpp"
#include "PlayerWorld.hpp"

namespace lh::test {
namespace {

struct AssistCase {
    bool assistOn;
    int steps;  // coyote: steps in the air at the press; buffer: steps from the press to landing
    bool jumps;
};

std::string Name(const ::testing::TestParamInfo<AssistCase>& info) {
    return std::string(info.param.assistOn ? "On" : "Off") + "_" + std::to_string(info.param.steps);
}

class PlayerAssist : public PlayerWorld, public ::testing::WithParamInterface<AssistCase> {
protected:
    // An impulse of jumpForce on a body of mass 1 is a rise at about jumpForce; a fall or a
    // stand is at most 0.
    bool Jumped() const { return body->velocity().y > 0.5f * player->jumpForce; }
    // A tap of the scene's jump button: pressed and released before the next step, so only the
    // press itself (or an assist) can jump, never the held-button poll.
    void Tap() {
        player->on2jumpdown();
        player->on2jumpup();
    }
};

using CoyoteTime = PlayerAssist;

TEST_P(CoyoteTime, APressJustAfterWalkingOffAnEdgeJumpsOnlyInsideTheWindow) {
    const AssistCase& c = GetParam();
    ControlSettings::Of(*engine).SetCoyoteTime(c.assistOn);
    playerObject->transform().SetPosition({28.5f, 0, 0});  // the floor ends at x 30
    Steps(3);
    ASSERT_TRUE(player->isGrounded);
    player->OnLeftdown(1);
    ASSERT_LE(StepsUntil([&] { return !player->isGrounded; }, 200), 200);  // 1 step in the air
    Steps(c.steps - 1);
    ASSERT_FALSE(player->isGrounded);
    ASSERT_LT(body->velocity().y, 0.1f) << "falling, not jumping";
    Tap();
    EXPECT_EQ(Jumped(), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Offsets, CoyoteTime,
                         ::testing::Values(AssistCase{true, 1, true}, AssistCase{true, 3, true},
                                           AssistCase{true, PlayerController::kCoyoteSteps, true},
                                           AssistCase{true, PlayerController::kCoyoteSteps + 1, false},
                                           AssistCase{true, 10, false}, AssistCase{false, 1, false},
                                           AssistCase{false, PlayerController::kCoyoteSteps, false}),
                         Name);

using JumpBuffer = PlayerAssist;

TEST_P(JumpBuffer, APressJustBeforeLandingJumpsOnLandingOnlyInsideTheWindow) {
    const AssistCase& c = GetParam();
    ControlSettings::Of(*engine).SetJumpBuffer(c.assistOn);
    // A first drop finds the step of landing; the second, from the same rest, lands on it too.
    auto drop = [&] {
        playerObject->transform().SetPosition({0, 3, 0});
        body->SetVelocity({0, 0});
        Steps(1);
        ASSERT_FALSE(player->isGrounded);
    };
    drop();
    const int landing = StepsUntil([&] { return player->isGrounded; }, 300);
    ASSERT_LE(landing, 300);
    ASSERT_GT(landing, c.steps);
    Steps(30);
    ASSERT_FALSE(Jumped()) << "no press, no jump";

    drop();
    Steps(landing - c.steps);
    ASSERT_FALSE(player->isGrounded);
    Tap();
    ASSERT_FALSE(Jumped()) << "in the air the press itself does nothing";
    Steps(c.steps - 1);
    ASSERT_FALSE(player->isGrounded);
    Steps(1);
    ASSERT_TRUE(player->isGrounded) << "landed on the step the first drop did";
    EXPECT_EQ(Jumped(), c.jumps);
    EXPECT_EQ(player->isButtonDown, false);
}

INSTANTIATE_TEST_SUITE_P(Offsets, JumpBuffer,
                         ::testing::Values(AssistCase{true, 1, true}, AssistCase{true, 3, true},
                                           AssistCase{true, PlayerController::kJumpBufferSteps, true},
                                           AssistCase{true, PlayerController::kJumpBufferSteps + 1, false},
                                           AssistCase{true, 12, false}, AssistCase{false, 1, false},
                                           AssistCase{false, PlayerController::kJumpBufferSteps, false}),
                         Name);

class PlayerAssistsTest : public PlayerWorld {};

// Coyote time gives the jump that walking off did not use: after a jump has left the ground, a
// press in the air does nothing, however soon.
TEST_F(PlayerAssistsTest, CoyoteTimeGivesNoSecondJumpAfterAJump) {
    ControlSettings::Of(*engine).SetCoyoteTime(true);
    player->on2jumpdown();
    player->on2jumpup();
    ASSERT_LE(StepsUntil([&] { return !player->isGrounded; }, 20), 20);
    const float rising = body->velocity().y;
    player->on2jumpdown();
    player->on2jumpup();
    EXPECT_LE(body->velocity().y, rising) << "no impulse added";
}

// Space is both the physics tick's key and the jump button's action: one press in the air is
// one buffered jump, and a press that jumped buffers nothing.
TEST_F(PlayerAssistsTest, TheBufferedJumpIsOneJumpAndTheAssistsStayOffByDefault) {
    EXPECT_FALSE(ControlSettings::Of(*engine).coyoteTime());
    EXPECT_FALSE(ControlSettings::Of(*engine).jumpBuffer());
    ControlSettings::Of(*engine).SetJumpBuffer(true);
    InputState& input = InputState::Of(*engine);
    playerObject->transform().SetPosition({0, 3, 0});
    Steps(1);
    const int landing = StepsUntil([&] { return player->isGrounded; }, 300);
    Steps(30);
    playerObject->transform().SetPosition({0, 3, 0});
    body->SetVelocity({0, 0});
    Steps(landing - 2);
    input.PressKey(Key::Space);
    Steps(1);
    input.ReleaseKey(Key::Space);
    Steps(2);
    ASSERT_TRUE(player->isGrounded);
    const float apex = player->jumpForce * player->jumpForce / (2 * kGravity);
    const float y0 = playerObject->transform().Position().y;
    float top = y0;
    for (int i = 0; i < 100; ++i) {
        engine->Tick(kStep);
        top = std::max(top, playerObject->transform().Position().y);
    }
    EXPECT_NEAR(top - y0, apex, 0.15f * apex) << "one jump high, not two";
}

}  // namespace
}  // namespace lh::test
