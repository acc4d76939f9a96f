// A patrolling enemy on a platform: speed, turns at the edge and at walls, its mirror.

#include <cmath>

#include "PropsFixture.hpp"
#include "gameplay/EnemyAI.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace lh::test {
namespace {

class EnemyTest : public PropsTest {
protected:
    static constexpr float kProbeX = 0.4f;  // local x of the probe, ahead of the body

    EnemyTest() {
        Box(Make("Platform", {0, 0, 0}, kGround), {4, 1});  // top at y 0.5, edges at x ±2
        enemy = &Make("Enemy", {0, 0.8f, 0}, kEnemy);
        enemy->transform().SetLocalScale({-1, 1, 1});  // facing left, the probe on the left
        Box(*enemy, {0.6f, 0.6f});
        body = &enemy->AddComponent<Rigidbody2D>();
        body->SetFreezeRotation(true);
        GameObject& probe = Make("Probe", {kProbeX, -0.35f, 0}, kEnemy, enemy);
        ai = &enemy->AddComponent<EnemyAI>();
        ai->moveSpeed = -2;  // walks the way it faces, the probe ahead
        ai->ground = LayerMask(1u << kGround);
        ai->wall = LayerMask(1u << kWall);
        ai->triggerCollider = &Box(probe, {0.1f, 0.2f}, true);
    }
    /// Number of turns in the next `seconds`.
    int TurnsWithin(float seconds) {
        int turns = 0;
        float sign = ai->moveSpeed;
        for (float end = Now() + seconds; Now() < end;) {
            engine.Tick(kFrame);
            if (ai->moveSpeed * sign < 0) ++turns;
            sign = ai->moveSpeed;
        }
        return turns;
    }
    /// Runs until the walking direction changes; returns the x where it turned.
    float RunToTurn(float limit = 5) {
        float sign = ai->moveSpeed;
        float end = Now() + limit;
        while (ai->moveSpeed * sign > 0 && Now() < end) engine.Tick(kFrame);
        EXPECT_LT(ai->moveSpeed * sign, 0) << "no turn within " << limit << " s";
        return enemy->transform().Position().x;
    }

    GameObject* enemy = nullptr;
    Rigidbody2D* body = nullptr;
    EnemyAI* ai = nullptr;
};

TEST_F(EnemyTest, WalksAtItsSpeedAndTurnsAtThePlatformEdgeMirrored) {
    // Its first physics tick comes before any contact is known: that is no platform edge.
    Run(0.5f);
    EXPECT_EQ(enemy->transform().LocalScale(), (Vector3{-1, 1, 1}));
    EXPECT_NEAR(body->velocity().x, -2.0f, 1e-4f);
    // The probe's last side leaves the platform at body x -(2 - 0.4 + 0.05); contacts are known
    // after a step, so the turn comes a few 0.04-unit steps later.
    float turnedAt = RunToTurn();
    EXPECT_LT(turnedAt, -1.65f);
    EXPECT_GT(turnedAt, -1.8f);
    EXPECT_EQ(ai->moveSpeed, 2.0f);
    EXPECT_EQ(enemy->transform().LocalScale(), (Vector3{1, 1, 0}));

    // The mirrored probe leads on the right now: the next turn is at the other edge.
    EXPECT_NEAR(RunToTurn(), -turnedAt, 0.01f);
    EXPECT_EQ(ai->moveSpeed, -2.0f);
    EXPECT_EQ(enemy->transform().LocalScale().x, -1.0f);

    Run(6.0f);  // patrols on and never walks off
    EXPECT_NEAR(enemy->transform().Position().y, 0.8f, 0.02f);
    EXPECT_EQ(std::fabs(ai->moveSpeed), 2.0f);
}

TEST_F(EnemyTest, AWallTurnsItWhileItStillStandsOnGround) {
    Box(Make("Wall", {-1.0f, 1.0f, 0}, kWall), {0.2f, 1});  // faces x -0.9
    // The probe touches the wall once body x - 0.4 - 0.05 reaches -0.9.
    float turnedAt = RunToTurn();
    EXPECT_LT(turnedAt, -0.35f);
    EXPECT_GT(turnedAt, -0.6f);  // before its own body meets the wall
    EXPECT_TRUE(ai->triggerCollider->IsTouchingLayers(ai->ground));
    EXPECT_EQ(ai->moveSpeed, 2.0f);
}

TEST_F(EnemyTest, FallingIsNoEdgeItTurnsAgainOnlyOnceItHasLanded) {
    Box(Make("Below", {6, -6, 0}, kGround), {6, 1});  // top at y -5.5, edges at x 3 and 9
    Run(0.1f);
    body->SetPosition({10, 0.8f});  // off the platform: about a second of falling to the left
    EXPECT_EQ(TurnsWithin(1.5f), 0) << "a turn in the air only mirrors it and rebuilds colliders";
    EXPECT_NEAR(enemy->transform().Position().y, -5.2f, 0.02f);  // landed
    // Its probe leaves the lower platform at body x 3 + 0.4 - 0.05.
    EXPECT_NEAR(RunToTurn(), 3.35f - 0.1f, 0.1f);
}

TEST_F(EnemyTest, ATurnBetweenFixedStepsIsNotUndoneByTheProbeOfTheSideItLeft) {
    // Stop right after the step in which the leading probe left the platform, before the enemy
    // has read it, and turn it from outside the fixed step (as a button or a contact would).
    Collider2D* probe = ai->triggerCollider.Get();
    Run(0.5f);  // walking, its contacts known
    ASSERT_TRUE(probe->IsTouchingLayers(ai->ground));
    for (float end = Now() + 3; Now() < end && probe->IsTouchingLayers(ai->ground);)
        engine.Tick(kFrame);
    ASSERT_FALSE(probe->IsTouchingLayers(ai->ground));
    ASSERT_LT(ai->moveSpeed, 0) << "turned by itself already";
    ai->Reverse();
    // The probe off the platform is the one on the side it left; the rebuilt one, ahead now,
    // stands on the platform once a step has seen it.
    EXPECT_EQ(TurnsWithin(0.3f), 0);
    EXPECT_GT(ai->moveSpeed, 0);
}

TEST_F(EnemyTest, AnEnemyFallingOutOfTheLevelLeavesPlay) {
    const int bodies = PhysicsWorld::Of(engine).BodyCount();
    Run(0.1f);
    body->SetPosition({10, 0.8f});  // nothing below: the level's lowest collider ends at y -0.5
    // Free fall of 10.5 units below the platform's bottom takes sqrt(2 * 10.5 / 9.81) = 1.46 s.
    Run(1.3f);
    EXPECT_TRUE(enemy->activeSelf()) << "still within 10 units of the level's bottom";
    Run(0.4f);
    EXPECT_FALSE(enemy->activeSelf());
    EXPECT_EQ(PhysicsWorld::Of(engine).BodyCount(), bodies - 1);  // its body is out of the world
    // A patrol on the level's lowest platform stays in play.
    Box(Make("Floor", {0, -20, 0}, kGround), {8, 1});
    enemy->transform().SetPosition({0, -19.2f, 0});
    enemy->SetActive(true);
    Run(3.0f);
    EXPECT_TRUE(enemy->activeSelf());
}

TEST_F(EnemyTest, AnEnemyWalkingAwayFromItsProbeIsReported) {
    GameObject& other = Make("Backwards", {0, 3, 0}, kEnemy);
    Box(other, {0.6f, 0.6f});
    other.AddComponent<Rigidbody2D>();
    auto& backwards = other.AddComponent<EnemyAI>();
    backwards.moveSpeed = -1;  // unmirrored, its probe is on the right
    backwards.triggerCollider =
        &Box(Make("Probe", {kProbeX, -0.35f, 0}, kEnemy, &other), {0.1f, 0.2f}, true);
    LogCapture log;
    engine.Tick(kFrame);
    EXPECT_TRUE(log.Contains(
        "EnemyAI on Backwards: the sign of moveSpeed walks it away from its probe"));
    EXPECT_FALSE(log.Contains("EnemyAI on Enemy"));
}

}  // namespace
}  // namespace lh::test
