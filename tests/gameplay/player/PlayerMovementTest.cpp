#include <gtest/gtest.h>

#include "gameplay/DownwardRaycast.hpp"
#include "gameplay/player/PlayerWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/InputModule.hpp"

namespace lh::test {
namespace {

class PlayerMovementTest : public PlayerWorld {};

// The character's own two colliders sit under each probe, so a level's merged floor (one
// collider, two at a seam) makes three or more.
TEST_F(PlayerMovementTest, TheCharactersOwnCollidersAndTheFloorMakeGround) {
    EXPECT_TRUE(player->isGrounded);
    EXPECT_EQ(player->colliderslt.size(), 3u);
    EXPECT_EQ(player->collidersrt.size(), 3u);

    // A seam under the character: two floor pieces meet at its x.
    floor->SetEnabled(false);
    Box("FloorL", {-5, -0.5f, 0}, {10, 1}, "Ground");
    Box("FloorR", {5, -0.5f, 0}, {10, 1}, "Ground");
    Steps(2);  // new colliders join the world at the next step, after that tick's check
    EXPECT_TRUE(player->isGrounded);
    EXPECT_EQ(player->colliderslt.size(), 3u) << "each probe over its own piece";
    EXPECT_EQ(player->collidersrt.size(), 3u);

    // In the air only its own two remain.
    playerObject->transform().SetPosition({0, 3, 0});
    Steps(2);
    EXPECT_FALSE(player->isGrounded);
    EXPECT_EQ(player->colliderslt.size(), 2u);
    EXPECT_EQ(State(), "air");
}

// Triggers on the floor layers count as well; what matters is the number at one probe.
TEST_F(PlayerMovementTest, MoreThanTwoCollidersAtEitherProbeMeanGround) {
    struct Case {
        int left, right;
        bool grounded;
    };
    const Case cases[] = {{1, 1, false}, {2, 2, false}, {2, 1, false}, {3, 0, true}, {0, 3, true}};
    Engine& e = *engine;
    GameObject& bare = e.CreateObject("Bare");
    bare.transform().SetPosition({100, 50, 0});
    GameObject& l = e.CreateObject("L", &bare);
    GameObject& r = e.CreateObject("R", &bare);
    l.transform().SetLocalPosition({-1, 0, 0});
    r.transform().SetLocalPosition({1, 0, 0});
    auto& probe = bare.AddComponent<PlayerController>();
    probe.GroundChecklt = &l;
    probe.GroundCheckrt = &r;
    probe.layerMask = 1u << e.Layers().NameToLayer("Ground");
    for (const Case& c : cases) {
        std::vector<GameObject*> made;
        for (int i = 0; i < c.left; ++i)
            made.push_back(&Box("l", {99, 50, 0}, {0.5f, 0.5f}, "Ground").gameObject());
        for (int i = 0; i < c.right; ++i)
            made.push_back(&Box("r", {101, 50, 0}, {0.5f, 0.5f}, "Ground", "Untagged", true)
                                .gameObject());
        made.push_back(&Box("other layer", {99, 50, 0}, {0.5f, 0.5f}, "Trigger").gameObject());
        Steps(1);
        probe.CheckGround();
        EXPECT_EQ(probe.isGrounded, c.grounded) << c.left << " left, " << c.right << " right";
        for (GameObject* o : made) e.Destroy(*o);
        Steps(1);
    }
}

TEST_F(PlayerMovementTest, TheMirrorFollowsTheLastRunDirection) {
    struct Step {
        const char* action;  // "L" press left, "R" press right, "U" release
        bool facingRight;
        float scaleX;
    };
    const Step steps[] = {{"L", true, -0.3f}, {"-", true, -0.3f}, {"U", true, -0.3f},
                          {"-", true, -0.3f}, {"R", false, 0.3f}, {"R", false, 0.3f},
                          {"U", false, 0.3f}, {"L", true, -0.3f}};
    for (const Step& s : steps) {
        if (*s.action == 'L') player->OnLeftdown(-1);
        if (*s.action == 'R') player->OnLeftdown(1);
        if (*s.action == 'U') player->OnUp();
        Steps(1);
        EXPECT_EQ(player->facingRight, s.facingRight) << s.action;
        EXPECT_FLOAT_EQ(playerObject->transform().LocalScale().x, s.scaleX) << s.action;
    }
    EXPECT_EQ(player->moveInput, -1.0f);
}

TEST_F(PlayerMovementTest, EachTickMovesBySpeedTimesStepOrTheWholeInputWhenThatIsLess) {
    struct Case {
        float speed, input, perTick;
    };
    // 5 units/s over 0.02 s is 0.1 a tick; an input of 0.05 is reached at once.
    const Case cases[] = {{5, 1, 0.1f}, {5, -1, -0.1f}, {5, 0.05f, 0.05f}, {2.5f, -0.5f, -0.05f},
                          {2.5f, 0.03f, 0.03f}};
    for (const Case& c : cases) {
        player->movingSpeed = c.speed;
        player->OnLeftdown(c.input);
        Steps(1);  // turns around if needed
        float before = X();
        Steps(5);
        EXPECT_NEAR((X() - before) / 5, c.perTick, 1e-4f) << c.speed << " " << c.input;
        EXPECT_EQ(State(), "run");
        player->OnUp();
    }
    Steps(1);
    EXPECT_EQ(State(), "idle");
}

TEST_F(PlayerMovementTest, TheCameraZoomsOutWhileRunningInWhileStandingAndFurtherAtTheEnd) {
    auto settle = [&] {
        float last = -1;
        while (camera->orthographicSize != last) {
            last = camera->orthographicSize;
            Steps(1);
        }
        return last;
    };
    camera->orthographicSize = 4.3f;
    player->OnLeftdown(1);
    Steps(1);
    EXPECT_NEAR(camera->orthographicSize, 4.33f, 1e-5f);
    // It grows by 0.03 while below 5, so it stops at the first size not below 5.
    float running = settle();
    EXPECT_GE(running, 5.0f);
    EXPECT_LT(running, 5.03f);
    player->OnUp();
    float standing = settle();
    EXPECT_LE(standing, 4.3f);
    EXPECT_GT(standing, 4.27f);
    player->OnLeftdown(1);
    Steps(3);
    main->isover = true;
    float before = X();
    float over = settle();
    EXPECT_LE(over, 4.1f);
    EXPECT_GT(over, 4.07f);
    EXPECT_EQ(X(), before) << "no movement once the level is over";
}

TEST_F(PlayerMovementTest, WhilePausedTheTickChangesNothing) {
    player->OnLeftdown(1);
    Steps(2);
    GameManager::Instance().ForPause = true;
    const float x = X(), size = camera->orthographicSize;
    const std::string state = State();
    playerObject->transform().SetPosition({x, 3, 0});  // gravity still pulls; the ground check waits
    Steps(10);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(camera->orthographicSize, size);
    EXPECT_TRUE(player->isGrounded) << "keeps its last value";
    EXPECT_EQ(State(), state);
    EXPECT_LT(playerObject->transform().Position().y, 3.0f);
    GameManager::Instance().ForPause = false;
}

TEST_F(PlayerMovementTest, RunInputIsIgnoredDuringALedgeSequenceButTheFootstepsStop) {
    AudioSource& loop = *engine->Find("Loop")->GetComponent<AudioSource>();
    player->OnLeftdown(1);
    EXPECT_TRUE(loop.isPlaying());
    player->isclimbing = true;
    player->OnUp();
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_TRUE(player->ismove);
    player->OnLeftdown(-1);
    EXPECT_EQ(player->moveInput, 1.0f);
    player->isclimbing = false;
    main->isover = true;
    player->OnLeftdown(-1);
    EXPECT_EQ(player->moveInput, 1.0f);
}

// A hop or a hand pickup stops the character while its run button stays held. Held, the run
// goes on at the first tick in which the character may move again (the sequence over, or at
// once after a pickup), with its footsteps; released meanwhile, the character stands.
TEST_F(PlayerMovementTest, AHeldRunGoesOnOnceTheCharacterMayMoveAgain) {
    struct Case {
        const char* what;
        const char* tag;
        bool releasedMeanwhile;
    };
    const Case cases[] = {{"hop", "Ledge", false}, {"hand pickup", "pick", false},
                          {"hop, released during it", "Ledge", true}};
    AudioSource& loop = *engine->Find("Loop")->GetComponent<AudioSource>();
    playerObject->transform().SetPosition({-20, 0, 0});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(StepsUntil([&] { return player->isGrounded && body->velocity().y <= 0; }, 300),
                  300);
        player->OnLeftdown(1);
        json marker = {{"name", "Marker " + std::to_string(n++)},
                       {"tag", c.tag},
                       {"layer", "Trigger"},
                       {"position", {X() + 1.0f, 0.7f, 0}},
                       {"components",
                        {{{"type", "BoxCollider2D"},
                          {"fields", {{"size", {0.5, 0.5}}, {"isTrigger", true}}}}}}};
        if (std::string(c.tag) == "pick")
            marker["components"].push_back(
                {{"type", "characterchange"}, {"fields", {{"index", 2}}}});
        ASSERT_EQ(SceneLoader::Of(*engine).BuildObjects(json::array({marker}), "fixture"), "");

        ASSERT_LE(StepsUntil([&] { return !player->ismove; }, 100), 100) << "it was stopped";
        if (c.releasedMeanwhile) player->OnUp();
        ASSERT_LE(StepsUntil([&] { return !player->isclimbing; }, 100), 100);
        Steps(1);
        EXPECT_EQ(player->ismove, !c.releasedMeanwhile);
        EXPECT_EQ(loop.isPlaying(), !c.releasedMeanwhile);
        if (!c.releasedMeanwhile) {
            const float x = X();
            Steps(10);
            EXPECT_GE(X() - x, 10 * player->movingSpeed * kStep - 1e-3f) << "runs on";
            player->OnUp();
        }
        engine->FindIncludingInactive("HandOffer")->SetActive(false);
    }
}

TEST_F(PlayerMovementTest, FallingBelowTheKillHeightFailsTheLevelOnce) {
    LogCapture log;
    floor->SetEnabled(false);
    playerObject->transform().SetPosition({0, -24, 0});
    int steps = StepsUntil([&] { return main->isover; }, 100);
    EXPECT_LE(steps, 100);
    EXPECT_LT(playerObject->transform().Position().y, -25.0f);
    EXPECT_FALSE(playerObject->activeSelf()) << "the level controller hid the character";
    EXPECT_TRUE(Active("Revive"));
    Steps(20);
    int gameovers = 0;
    for (const std::string& line : log.Lines()) gameovers += line == "gameover";
    EXPECT_EQ(gameovers, 1);
}

// --- jumping -------------------------------------------------------------------------------

class PlayerJumpTest : public PlayerWorld {
protected:
    /// Vertical speed gained from an impulse given before the last `steps` steps (mass 1).
    float Impulse(int steps) const { return body->velocity().y + kGravity * kStep * steps; }
    int JumpClips() const {
        int n = 0;
        for (const auto& v : engine->Find("Effects")->GetComponent<AudioSource>()->Voices())
            n += v.clip && v.clip->name().find("jump") != std::string::npos;
        return n;
    }
};

TEST_F(PlayerJumpTest, TheFirstFormJumpsAtOnceAndAgainEveryFifthOfASecondWhileHeld) {
    player->onjumpdown();
    EXPECT_TRUE(player->isJumpRoutineRunning);
    EXPECT_NEAR(body->velocity().y, player->jumpForce, 1e-3f) << "the first check runs at once";
    EXPECT_EQ(JumpClips(), 0) << "the first form makes no sound";

    // Released in the air: the routine ends at its next step; a press meanwhile does nothing.
    Steps(3);
    player->onjumpup();
    player->onjumpdown();
    EXPECT_FALSE(player->isButtonDown) << "in the air";
    Steps(10);  // 0.2 s after the first step
    EXPECT_FALSE(player->isJumpRoutineRunning);
}

TEST_F(PlayerJumpTest, APressWhileTheRoutineStillWaitsIsIgnored) {
    player->jumpForce = 0;  // stays on the ground, so only the routine can refuse the press
    player->onjumpdown();
    player->onjumpup();
    Steps(5);
    ASSERT_TRUE(player->isGrounded);
    ASSERT_TRUE(player->isJumpRoutineRunning);
    player->onjumpdown();
    EXPECT_FALSE(player->isButtonDown);
    Steps(6);  // its step 0.2 s after the start sees the button up and ends
    EXPECT_FALSE(player->isJumpRoutineRunning);
    player->onjumpdown();
    EXPECT_TRUE(player->isButtonDown);
}

TEST_F(PlayerJumpTest, DeactivatingTheCharacterMidRoutineLeavesTheFirstFormUsable) {
    player->onjumpdown();
    Steps(2);
    ASSERT_TRUE(player->isJumpRoutineRunning);
    playerObject->SetActive(false);  // a fail while the jump button is held
    EXPECT_FALSE(player->isJumpRoutineRunning);
    player->onjumpup();
    playerObject->transform().SetPosition({0, 0, 0});
    playerObject->SetActive(true);
    ASSERT_LE(StepsUntil([&] { return player->isGrounded && body->velocity().y <= 0; }, 300), 300);
    Steps(2);
    player->onjumpdown();
    EXPECT_TRUE(player->isJumpRoutineRunning);
    EXPECT_NEAR(body->velocity().y, player->jumpForce, 1e-3f);
}

TEST_F(PlayerJumpTest, TheSecondFormJumpsWithSoundAtThePressAndAtEachPollWhileHeldAndGrounded) {
    auto landed = [&] { return player->isGrounded && body->velocity().y <= 0; };
    player->on2jumpdown();
    EXPECT_NEAR(body->velocity().y, player->jumpForce, 1e-3f) << "at once";
    EXPECT_EQ(JumpClips(), 1);
    Steps(3);
    EXPECT_NEAR(Impulse(3), player->jumpForce, 0.3f) << "one impulse: the polls did not add";
    // Still held: lands, then jumps again at a poll.
    ASSERT_LE(StepsUntil(landed, 200), 200);
    EXPECT_LE(StepsUntil([&] { return body->velocity().y > 1; }, 10), 6);
    EXPECT_EQ(JumpClips(), 1) << "the first one has ended";
    player->on2jumpup();
    ASSERT_LE(StepsUntil(landed, 200), 200);
    Steps(20);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.2f) << "released: no more jumps";
}

// The press itself jumps, once: not while the settings panel pauses play, nor a second time
// while the character still leaves the ground from its last jump.
TEST_F(PlayerJumpTest, APressJumpsOnceAtOnceUnlessPausedOrStillLeavingTheGround) {
    GameManager::Instance().ForPause = true;
    player->on2jumpdown();
    EXPECT_EQ(body->velocity().y, 0.0f) << "paused";
    player->on2jumpup();
    GameManager::Instance().ForPause = false;

    player->on2jumpdown();
    player->on2jumpup();
    player->on2jumpdown();  // a second tap before any physics step
    player->OnJump();
    EXPECT_NEAR(body->velocity().y, player->jumpForce, 1e-3f);
    Steps(1);
    ASSERT_TRUE(player->isGrounded) << "the probes still reach the floor";
    player->on2jumpdown();
    EXPECT_NEAR(Impulse(1), player->jumpForce, 1e-3f) << "nor after the first step";
    EXPECT_EQ(JumpClips(), 1);
}

TEST_F(PlayerJumpTest, DuringAJumpTileLaunchAJumpAddsThreeQuartersOfTheNormalOne) {
    DownwardRaycast& sensor = *player->jumper.Get();
    playerObject->transform().SetPosition({0, 4, 0});
    Steps(1);
    ASSERT_FALSE(player->isGrounded);
    sensor.isjump = true;
    float before = body->velocity().y;
    player->OnJump();
    EXPECT_NEAR(body->velocity().y - before, 0.75f * player->jumpForce, 1e-3f);
    player->isButtonDown = true;
    before = body->velocity().y;
    player->On2Jump();
    EXPECT_NEAR(body->velocity().y - before, 0.75f * player->jumpForce, 1e-3f);
    EXPECT_EQ(JumpClips(), 1);
    sensor.isjump = false;
    before = body->velocity().y;
    player->OnJump();
    EXPECT_EQ(body->velocity().y, before) << "in the air without a launch";
}

// Space is a key of its own for the physics tick and also the "jump" action that presses the
// on-screen jump button; one press makes one jump. The apex tells one jump from two:
// h = v^2 / 2g, four times higher for a doubled impulse.
TEST_F(PlayerJumpTest, SpaceMakesOneJumpWithOrWithoutAnOnScreenJumpButton) {
    InputState& input = InputState::Of(*engine);
    const float apex = player->jumpForce * player->jumpForce / (2 * kGravity);
    auto press = [&](float frame) {
        const float y0 = playerObject->transform().Position().y;
        float top = y0;
        input.PressKey(Key::Space);
        engine->Tick(frame);
        for (int i = 0; i < 6; ++i) {
            top = std::max(top, playerObject->transform().Position().y);
            engine->Tick(kStep);
        }
        input.ReleaseKey(Key::Space);
        for (int i = 0; i < 200 && !(player->isGrounded && body->velocity().y <= 0); ++i) {
            top = std::max(top, playerObject->transform().Position().y);
            engine->Tick(kStep);
        }
        Steps(20);
        return top - y0;
    };
    EXPECT_NEAR(press(kStep), apex, 0.1f * apex) << "alone, the physics tick jumps";
    EXPECT_NEAR(press(2 * kStep), apex, 0.1f * apex) << "two physics steps in one frame";

    GameObject& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& b = engine->CreateObject("Jump", &canvas);
    auto& button = b.AddComponent<Button>();
    button.action = InputState::kActionJump;
    GameObject& es = engine->CreateObject("EventSystem");
    es.AddComponent<EventSystem>();
    es.AddComponent<InputModule>();
    Steps(1);
    for (const char* form : {"onjumpdown", "on2jumpdown"}) {
        button.onPress = CallList();
        button.onRelease = CallList();
        button.onPress.Bind(*player, form);
        button.onRelease.Bind(*player, std::string(form) == "onjumpdown" ? "onjumpup" : "on2jumpup");
        EXPECT_NEAR(press(kStep), apex, 0.1f * apex) << form;
    }
}

}  // namespace
}  // namespace lh::test
