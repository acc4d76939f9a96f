// The three ledge sequences as the ledge sensor starts them: their impulses, holds, kinematic
// phases, the direction they push, and the gravity scale of 1.5 they leave behind.

#include "LedgesFixture.hpp"

namespace lh::test {
namespace {

constexpr float kLedgeGravity = 1.5f;

// Follows one hop through its phases: the upward impulse at the start, a hold of 0.25 s, the
// sideways push, a hold of 0.7 s, then the release. The push is moveInput × kLedgeMove, so an
// input of -1 gives -3 along world x.
TEST_F(LedgesTest, HopLaunchesUpThenPushesTheWayTheRunPointedAtTheStart) {
    struct Case {
        float moveInput;
        bool mirrored;  // facing left: the push still follows moveInput along world x
        float pushX;
    };
    for (Case c : {Case{0, false, 0}, Case{1, false, kLedgeMove}, Case{-1, true, -kLedgeMove}}) {
        SCOPED_TRACE(c.moveInput);
        engine.NewScene("Hop");
        Floor("Floor", 0, 0, 20);
        MakeCharacter({0, 0, 0});
        body->SetGravityScale(0.4f);  // whatever it was, the hop ends at 1.5
        player->moveInput = c.moveInput;
        if (c.mirrored) player->Flip();
        player->ismove = true;
        Marker("Ledge", "Ledge", {0, 0.7f, 0});

        float start = RunUntil([&] { return player->isclimbing; });
        ASSERT_TRUE(std::isfinite(start));
        EXPECT_FALSE(player->ismove);
        EXPECT_FLOAT_EQ(body->velocity().y, kLedgeJump);  // the impulse on a body of 1 kg
        EXPECT_FLOAT_EQ(body->velocity().x, 0);
        EXPECT_EQ(Role(), "launch");
        player->moveInput = -c.moveInput;  // a later change does not turn the push
        // Switched off by hand so that the check after the hop shows that the sequence's end turns
        // the sensor on again.
        ledgeSensor->SetEnabled(false);

        // Without input there is no sideways speed to wait for; that case is covered by the check
        // of x at the end.
        if (c.pushX != 0) {
            float push = RunUntil([&] { return std::abs(body->velocity().x) > 0.01f; });
            EXPECT_NEAR(push - start, 0.25f, kSlack);
            EXPECT_FLOAT_EQ(body->velocity().x, c.pushX);
            EXPECT_TRUE(player->isclimbing);
        }
        float end = RunUntil([&] { return !player->isclimbing; });
        // Two waits run one after the other and each may begin a frame late, hence twice the slack
        // on the 0.95 s.
        EXPECT_NEAR(end - start, 0.25f + 0.7f, 2 * kSlack);
        EXPECT_FLOAT_EQ(body->velocity().x, c.pushX);
        EXPECT_FLOAT_EQ(body->gravityScale(), kLedgeGravity);
        EXPECT_TRUE(ledgeSensor->Enabled());
        EXPECT_FLOAT_EQ(character->transform().LocalScale().y, kScale);  // the holds are waits
    }
}

TEST_F(LedgesTest, ClimbRisesLinearlyOneUnitAboveTheTopThenLaunchesAndPushes) {
    Floor("Floor", 0, 0, 20);
    MakeCharacter({0, 0, 0});
    body->SetGravityScale(0.4f);
    GameObject& marker = Marker("Climb", "LedgeClimb", {0.3f, 1.0f, 0});
    Make("Top", {0, 1.0f, 0}, 0, &marker);  // world (0.3, 2)
    // The duration comes from the straight distance between feet and top, √(0.09 + 4) ≈ 2.02,
    // which gives about 1.01 s. The extra unit the character rises above the top does not lengthen
    // it.
    const float rise = std::sqrt(0.3f * 0.3f + 2.0f * 2.0f) * 0.5f;  // 0.5 s per unit
    LogCapture log;

    float start = RunUntil([&] { return player->isclimbing; });
    ASSERT_TRUE(std::isfinite(start));
    EXPECT_TRUE(log.Contains("879689"));
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->gravityScale(), 0);
    EXPECT_EQ(Role(), "climb");
    // Set only after the climb has begun, unlike in the hop, where the direction is fixed at the
    // start.
    player->moveInput = 1;  // the push takes the direction when the rise ends

    Run(rise / 2);
    EXPECT_NEAR(Feet().y, 1.5f, 0.1f);  // linear: half way up (out-quad would be at 2.25)
    // The top's x offset of 0.3 counts towards the duration, but the rise itself moves the
    // character only upwards.
    EXPECT_FLOAT_EQ(Feet().x, 0);

    float top = RunUntil([&] { return !body->isKinematic(); });
    EXPECT_NEAR(top - start, rise, kSlack);
    // The top is at 2 and the rise ends one unit above it. Position and launch speed can be
    // compared exactly because both are read in the frame the rise ends.
    EXPECT_FLOAT_EQ(Feet().y, 3.0f);
    EXPECT_FLOAT_EQ(body->velocity().y, 10.0f);
    EXPECT_FLOAT_EQ(body->velocity().x, 0);
    EXPECT_FLOAT_EQ(body->gravityScale(), kLedgeGravity);
    EXPECT_EQ(Role(), "launch");

    float push = RunUntil([&] { return body->velocity().x > 0.01f; });
    EXPECT_NEAR(push - top, 0.25f, kSlack);
    EXPECT_FLOAT_EQ(body->velocity().x, kLedgeMove);
    EXPECT_FALSE(log.Contains("51515"));

    float end = RunUntil([&] { return !player->isclimbing; });
    EXPECT_NEAR(end - push, 0.75f, kSlack);
    EXPECT_TRUE(log.Contains("51515"));
    EXPECT_TRUE(ledgeSensor->Enabled());
}

// Two movements start together when the bar is caught: the drop to 1.5 below it and the slower
// slide to its x. The release waits for the slide, and the next object appears only after the
// final hold of 0.7 s.
TEST_F(LedgesTest, HangSlidesUnderTheBarSwingsOffAndShowsTheNextObject) {
    MakeCharacter({0, 3, 0});
    body->SetGravityScale(0);  // hold still until the sensor meets the bar
    player->moveInput = -1;
    GameObject& bar = Marker("Bar", "LedgeHang", {0.15f, 3.9f, 0});
    GameObject& next = Make("Next", {4, 4, 0});
    next.SetActive(false);
    bar.AddComponent<hangitem>().obj = &next;
    // Feet to bar is about 0.91, so the drop takes about 0.23 s and the slide about 0.46 s.
    const float d = std::sqrt(0.15f * 0.15f + 0.9f * 0.9f);

    float start = RunUntil([&] { return player->isclimbing; });
    ASSERT_TRUE(std::isfinite(start));
    EXPECT_FALSE(bar.activeSelf());
    EXPECT_FALSE(ledgeSensor->Enabled());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(Role(), "hang");

    // The bar is at 3.9, so the drop ends at 2.4.
    float down = RunUntil([&] { return std::abs(Feet().y - 2.4f) < 1e-4f; });
    EXPECT_NEAR(down - start, d * 0.25f, kSlack);  // 1.5 below the bar
    EXPECT_LT(Feet().x, 0.15f - 0.01f);          // the slide takes twice as long

    float release = RunUntil([&] { return !body->isKinematic(); });
    EXPECT_NEAR(release - start, d * 0.5f, kSlack);
    EXPECT_FLOAT_EQ(Feet().x, 0.15f);
    EXPECT_FLOAT_EQ(body->velocity().y, 2.0f);
    // The swing-off pushes at twice the ledge speed in the direction of moveInput: 2 × 3 × -1 =
    // -6.
    EXPECT_FLOAT_EQ(body->velocity().x, 2 * kLedgeMove * -1);
    EXPECT_FLOAT_EQ(body->gravityScale(), kLedgeGravity);
    EXPECT_EQ(Role(), "launch");
    EXPECT_FALSE(next.activeSelf());

    float end = RunUntil([&] { return !player->isclimbing; });
    EXPECT_NEAR(end - release, 0.7f, kSlack);
    EXPECT_TRUE(ledgeSensor->Enabled());
    EXPECT_TRUE(next.activeSelf());
    EXPECT_FALSE(bar.activeSelf());  // a bar serves once
}

TEST_F(LedgesTest, MarkersAndSequenceCallsDuringASequenceAreIgnored) {
    Floor("Floor", 0, 0, 20);
    MakeCharacter({0, 0, 0});
    Marker("Ledge", "Ledge", {0, 0.7f, 0});
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return player->isclimbing; })));
    Vector2 launched = body->velocity();
    LogCapture log;

    // The character is already moving, so the new markers are placed around the sensor's present
    // position to make sure they overlap it.
    Vector3 sensorAt = ledgeSensor->transform().Position();
    GameObject& climb = Marker("Climb", "LedgeClimb", sensorAt + Vector3{0, 0.1f, 0});
    GameObject& top = Make("Top", {0, 1, 0}, 0, &climb);
    GameObject& hang = Marker("Bar", "LedgeHang", sensorAt + Vector3{0, 0.2f, 0});
    hang.AddComponent<hangitem>();
    Marker("Ledge2", "Ledge", sensorAt);
    player->OnLedgeJump();
    player->OnLedgeClimb(top);
    // No frame has run since the velocity was stored, so any difference could only come from the
    // two direct calls.
    EXPECT_EQ(body->velocity(), launched);
    // Long enough for the sensor to meet the new markers, yet shorter than the 0.25 s after which
    // the hop gives its own push.
    Run(0.1f);

    EXPECT_TRUE(hang.activeSelf());
    EXPECT_FALSE(log.Contains("879689"));
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->velocity().x, 0);
    // Gravity takes 9.81 × 1.5 × 0.1 ≈ 1.47 off the launch speed of 6, leaving about 4.53; a
    // second impulse would show up at once.
    EXPECT_NEAR(body->velocity().y, launched.y - kGravity * 1.5f * 0.1f, 0.05f);  // falling only
}

// The durations are proportional to distance, so a target at the feet gives a tween of zero
// length. It must still finish within a frame and put the character at its end height.
TEST_F(LedgesTest, ZeroDistanceEndsTheRiseAndTheSlideAtOnce) {
    {
        Floor("Floor", 0, 0, 20);
        MakeCharacter({0, 0, 0});
        GameObject& marker = Marker("Climb", "LedgeClimb", {0, 0.7f, 0});
        // The local offset cancels the marker's height: 0.7 - 0.7 = 0, the height of the feet.
        Make("Top", {0, -0.7f, 0}, 0, &marker);  // at the character's feet
        float start = RunUntil([&] { return player->isclimbing; });
        float top = RunUntil([&] { return !body->isKinematic(); });
        EXPECT_LE(top - start, kFrame + 1e-4f);
        EXPECT_FLOAT_EQ(Feet().y, 1.0f);
    }
    {
        engine.NewScene("Hang");
        MakeCharacter({0, 5, 0});
        body->SetGravityScale(0);
        // The bar is at the feet, yet still in reach: its box extends up to 5.25 and the sensor
        // starts at 5.12. The drop ends at 5 - 1.5 = 3.5.
        Marker("Bar", "LedgeHang", {0, 5, 0}).AddComponent<hangitem>();
        float start = RunUntil([&] { return player->isclimbing; });
        float release = RunUntil([&] { return !body->isKinematic(); });
        EXPECT_LE(release - start, kFrame + 1e-4f);
        EXPECT_FLOAT_EQ(Feet().y, 3.5f);
        EXPECT_FLOAT_EQ(Feet().x, 0);
    }
}

TEST_F(LedgesTest, BrokenMarkersAreNamedAndWhatCanRunStillRuns) {
    MakeCharacter({0, 5, 0});
    body->SetGravityScale(0);
    LogCapture log;
    // With gravity off and no floor, the character hovers with this marker inside its sensor.
    Marker("Bare climb", "LedgeClimb", {0, 5.7f, 0});  // no child to mark its top
    Run(0.05f);
    EXPECT_TRUE(log.Contains("climb marker \"Bare climb\" has no child"));
    // Without a child there is no height to climb to, so the sequence must not start and the
    // character stays free for the next marker.
    EXPECT_FALSE(player->isclimbing);

    GameObject& bar = Marker("Bare bar", "LedgeHang", {0, 5.7f, 0});  // no hangitem
    Run(0.05f);
    EXPECT_TRUE(log.Contains("hang marker \"Bare bar\" has no hangitem"));
    EXPECT_TRUE(player->isclimbing);
    EXPECT_FALSE(bar.activeSelf());
    // The hang needs hangitem only for the object to show at its end, so it still runs through: a
    // slide of 0.7 × 0.5 = 0.35 s and the 0.7 s hold, well inside the default limit of 5 s.
    EXPECT_TRUE(std::isfinite(RunUntil([&] { return !player->isclimbing; })));
    EXPECT_TRUE(ledgeSensor->Enabled());
}

}  // namespace
}  // namespace lh::test
