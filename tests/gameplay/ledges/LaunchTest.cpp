// Jump tiles and double-jump pads: when they throw the character, how hard, how long their
// squash and their busy flag last, and the weakened jump while a tile launch is under way.

#include "LedgesFixture.hpp"

namespace lh::test {
namespace {

constexpr float kTileLaunch = 10.0f;
constexpr Vector2 kPadLaunch{0, 15.0f};
constexpr float kEps = 1e-5f;

float ScaleY(const GameObject& o) { return o.transform().LocalScale().y; }

int CountLines(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line == text;
    return n;
}

TEST_F(LedgesTest, StandingOnAJumpTileLaunchesStraightUpAgainAndAgain) {
    GameObject& tile = Floor("Tile", 0, 0, 1.0f, kJumpTile);
    MakeCharacter({0, 0, 0});
    LogCapture log;

    float detect = RunUntil([&] { return jumper->isjump; });
    ASSERT_TRUE(std::isfinite(detect));
    EXPECT_EQ(CountLines(log, "7465"), 1);
    // The launch zeroes the velocity and pushes along world up, whatever the character does.
    body->SetRotation(30);
    body->SetVelocity({2, 0});

    float launch = RunUntil([&] { return body->velocity().y > 5; });
    EXPECT_NEAR(launch - detect, 0.1f, kSlack);
    EXPECT_FLOAT_EQ(body->velocity().x, 0);
    EXPECT_FLOAT_EQ(body->velocity().y, kTileLaunch);
    body->SetRotation(0);

    // The tile's squash goes on after the character left it.
    float squashed = RunUntil([&] { return ScaleY(tile) <= 0.75f + kEps; });
    EXPECT_NEAR(squashed - detect, 0.2f, kSlack);
    float clear = RunUntil([&] { return !jumper->isjump; });
    EXPECT_NEAR(clear - launch, 0.2f, kSlack);
    float back = RunUntil([&] { return ScaleY(tile) >= 1 - kEps; });
    EXPECT_NEAR(back - detect, 0.4f, kSlack);

    // Up at 10 under gravity 1.5 × 9.81 and back onto the tile: the next launch begins.
    float again = RunUntil([&] { return jumper->isjump; });
    EXPECT_NEAR(again - launch, 2 * kTileLaunch / (1.5f * kGravity), 0.1f);
    EXPECT_EQ(CountLines(log, "7465"), 2);
    EXPECT_FLOAT_EQ(ScaleY(jumper->gameObject()), 1);  // the sensor's own tweens only wait
}

TEST_F(LedgesTest, AJumpTileUnderAnAirborneCharacterWaitsUntilItStands) {
    GameObject& tile = Floor("Tile", 0, 0, 1.0f, kJumpTile);
    MakeCharacter({0, 0.2f, 0});  // within the sensor's reach, beyond the probes'
    body->SetGravityScale(0);
    LogCapture log;
    Run(0.5f);
    EXPECT_FALSE(jumper->isjump);
    EXPECT_FALSE(log.Contains("7465"));
    EXPECT_FLOAT_EQ(ScaleY(tile), 1);
    EXPECT_FALSE(jumper->colliders.empty());

    body->SetGravityScale(1.5f);
    EXPECT_TRUE(std::isfinite(RunUntil([&] { return jumper->isjump; }, 1)));
    EXPECT_TRUE(player->isGrounded);
}

TEST_F(LedgesTest, AJumpDuringATileLaunchAddsThreeQuartersOfANormalJump) {
    struct Case {
        const char* name;
        void (*jump)(PlayerController&);
    };
    for (Case c : {Case{"OnJump", [](PlayerController& p) { p.OnJump(); }},
                   Case{"On2Jump", [](PlayerController& p) {
                            p.isButtonDown = true;
                            p.On2Jump();
                            p.isButtonDown = false;
                        }}}) {
        SCOPED_TRACE(c.name);
        engine.NewScene(c.name);
        Floor("Tile", 0, 0, 1.0f, kJumpTile);
        MakeCharacter({0, 0, 0});
        RunUntil([&] { return body->velocity().y > 5; });
        Run(0.04f);  // off the tile, the launch still under way
        ASSERT_TRUE(jumper->isjump);
        ASSERT_FALSE(player->isGrounded);
        float launched = body->velocity().y;
        c.jump(*player);
        EXPECT_FLOAT_EQ(body->velocity().y, launched + 0.75f * kJumpForce);

        RunUntil([&] { return !jumper->isjump; });
        float vy = body->velocity().y;
        c.jump(*player);  // airborne, no launch under way: nothing
        EXPECT_FLOAT_EQ(body->velocity().y, vy);
    }
}

TEST_F(LedgesTest, APadSquashesAndHalfASecondLaterLaunchesAStandingCharacter) {
    GameObject& padObject = Floor("Pad", 0, 0, 1.0f, kPadLayer);
    MakeCharacter({0, 0.3f, 0});
    LogCapture log;

    float contact = RunUntil([&] { return pad->isjump; });
    ASSERT_TRUE(std::isfinite(contact));
    EXPECT_TRUE(log.Contains("Pad"));

    float launch = RunUntil([&] { return body->velocity().y > 5; });
    EXPECT_NEAR(launch - contact, 0.5f, kSlack);
    EXPECT_NEAR(ScaleY(padObject), 0.5f, kEps);
    EXPECT_EQ(body->velocity(), kPadLaunch);
    EXPECT_TRUE(log.Contains("3123"));

    float clear = RunUntil([&] { return !pad->isjump; });
    EXPECT_NEAR(clear - contact, 0.8f, kSlack);
    EXPECT_FLOAT_EQ(ScaleY(padObject), 1);
}

TEST_F(LedgesTest, PadContactsDuringASquashOrOnAnotherLayerAreOnlyLogged) {
    GameObject& floor = Floor("Plain floor", -3, 0, 1.0f, kGround);
    GameObject& padA = Floor("Pad A", 0, 0, 1.0f, kPadLayer);
    GameObject& padB = Floor("Pad B", 3, 0, 1.0f, kPadLayer);
    MakeCharacter({-3, 0.3f, 0});
    LogCapture log;

    ASSERT_TRUE(std::isfinite(RunUntil([&] { return log.Contains("Plain floor"); }, 1)));
    Run(0.2f);
    EXPECT_FALSE(pad->isjump);
    EXPECT_FLOAT_EQ(ScaleY(floor), 1);

    body->SetPosition({0, 0.3f});
    float contact = RunUntil([&] { return pad->isjump; }, 1);
    ASSERT_TRUE(std::isfinite(contact));
    Run(0.1f);
    body->SetPosition({3, 0.05f});  // onto pad B while pad A's squash runs
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return log.Contains("Pad B"); }, 0.3f)));

    float launch = RunUntil([&] { return body->velocity().y > 5; });
    EXPECT_NEAR(launch - contact, 0.5f, kSlack);  // pad A's launch, standing on pad B
    EXPECT_EQ(body->velocity(), kPadLaunch);
    EXPECT_FLOAT_EQ(ScaleY(padB), 1);
    EXPECT_LT(ScaleY(padA), 1);
}

TEST_F(LedgesTest, ACharacterAirborneWhenTheSquashEndsIsNotLaunched) {
    GameObject& padObject = Floor("Pad", 0, 0, 1.0f, kPadLayer);
    MakeCharacter({0, 0.3f, 0});
    LogCapture log;
    float contact = RunUntil([&] { return pad->isjump; });
    ASSERT_TRUE(std::isfinite(contact));
    Run(0.1f);
    body->SetGravityScale(0);
    body->SetVelocity({0, 0});
    body->SetPosition({0, 3});

    float tried = RunUntil([&] { return log.Contains("3123"); });
    EXPECT_NEAR(tried - contact, 0.5f, kSlack);
    EXPECT_EQ(body->velocity(), Vector2(0, 0));
    float clear = RunUntil([&] { return !pad->isjump; });
    EXPECT_NEAR(clear - contact, 0.8f, kSlack);
    EXPECT_FLOAT_EQ(ScaleY(padObject), 1);
}

}  // namespace
}  // namespace lh::test
