// Circle queries and touching tests: counts at tile seams, layer masks, triggers.

#include "PhysicsFixture.hpp"

namespace lh::test {
namespace {

// Two 1 x 1 tiles centred at x = 0 and x = 1 (tops at y = 0.5, seam at x = 0.5), and the same
// ground as one merged 2 x 1 run. Box2D rounds polygons by a 0.01 skin, so a circle of radius
// 0.2 reaches a top when its centre is below 0.5 + 0.2 + 0.01.
struct ProbeCase {
    const char* name;
    Vector2 probe;
    LayerMask mask;
    int seamCount, runCount;
};

class TileProbe : public PhysicsTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(TileProbe, CountsEachColliderUnderTheCircleOnce) {
    const ProbeCase c = GetParam();
    StaticBox("TileA", {0, 0, 0}, {1, 1}, kGround);
    StaticBox("TileB", {1, 0, 0}, {1, 1}, kGround);
    StaticBox("Run", {10.5f, 0, 0}, {2, 1},
              kGround);  // the same two tiles, merged, 10 to the right
    BoxCollider2D& coin = StaticBox("Coin", {1, 0.6f, 0}, {0.2f, 0.2f}, kCoin);  // on TileB
    coin.SetIsTrigger(true);

    std::vector<Collider2D*> hits;
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(c.probe, 0.2f, hits, c.mask), c.seamCount);
    EXPECT_EQ(hits.size(), static_cast<std::size_t>(c.seamCount));
    EXPECT_EQ(Physics2D::OverlapCircleAll(c.probe + Vector2{10, 0}, 0.2f, c.mask).size(),
              static_cast<std::size_t>(c.runCount));
}

const LayerMask kAll = LayerMask::Everything();
const LayerMask kGroundOnly = LayerMask(1u << 8);
const LayerMask kWallOnly = LayerMask(1u << 9);

INSTANTIATE_TEST_SUITE_P(
    Table, TileProbe,
    ::testing::Values(ProbeCase{"OnTheSeam", {0.5f, 0.6f}, kAll, 2, 1},
                      ProbeCase{"OnOneTile", {0.0f, 0.6f}, kAll, 1, 1},
                      ProbeCase{"JustAboveTheSkin", {0.5f, 0.72f}, kAll, 0, 0},
                      ProbeCase{"JustWithinTheSkin", {0.5f, 0.705f}, kAll, 2, 1},
                      ProbeCase{"PastTheEnd", {1.75f, 0.6f}, kAll, 0, 0},
                      // the trigger coin counts like any collider ...
                      ProbeCase{"TileAndCoin", {1.0f, 0.6f}, kAll, 2, 1},
                      // ... unless the mask leaves its layer out
                      ProbeCase{"TileAndCoinMaskedToGround", {1.0f, 0.6f}, kGroundOnly, 1, 1},
                      ProbeCase{"MaskedToAnotherLayer", {0.5f, 0.6f}, kWallOnly, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, QueriesFollowLayerChangesAndStaticCollidersPlacedAfterCreation) {
    BoxCollider2D& tile = StaticBox("Tile", {0, 0, 0}, {1, 1}, kGround);
    tile.transform().SetPosition({5, 0, 0});  // moved before any step: found at its new place
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f, kGroundOnly), &tile);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    tile.gameObject().SetLayer(kWall);
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f, kGroundOnly), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f, kWallOnly), &tile);
}

// An enemy's probe: a small trigger at its front foot, on a platform 4 wide ending at x = 2,
// next to a wall that starts at x = 3.
struct EdgeCase {
    const char* name;
    float enemyX;
    bool onGround, atWall;
};

class EnemyProbe : public PhysicsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EnemyProbe, TouchesTheLayersItOverlapsAfterAStep) {
    const EdgeCase c = GetParam();
    StaticBox("Platform", {0, 0, 0}, {4, 1}, kGround);
    StaticBox("Wall", {3.5f, 1, 0}, {1, 3}, kWall);
    GameObject& enemy = Make("Enemy", {c.enemyX, 0.9f, 0});
    enemy.AddComponent<BoxCollider2D>().SetSize({0.8f, 0.8f});
    auto& rb = enemy.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(0);  // held in place: only the probe's overlaps matter
    GameObject& foot = Make("Probe", {0.5f, -0.45f, 0}, &enemy);
    auto& probe = foot.AddComponent<BoxCollider2D>();
    probe.SetSize({0.2f, 0.2f});
    probe.SetIsTrigger(true);

    EXPECT_FALSE(probe.IsTouchingLayers(kGroundOnly));  // nothing before the first step
    EXPECT_EQ(probe.TouchedLayers(), LayerMask());
    Steps(1);
    EXPECT_EQ(probe.IsTouchingLayers(kGroundOnly), c.onGround);
    EXPECT_EQ(probe.IsTouchingLayers(kWallOnly), c.atWall);
    EXPECT_EQ(probe.IsTouchingLayers(), c.onGround || c.atWall);
    // Fixtures of one body never touch: the layers are those of what the probe overlaps.
    const std::uint32_t expected =
        (c.onGround ? kGroundOnly.value : 0u) | (c.atWall ? kWallOnly.value : 0u);
    EXPECT_EQ(probe.TouchedLayers().value, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyProbe,
                         ::testing::Values(EdgeCase{"MidPlatform", 0.0f, true, false},
                                           EdgeCase{"PastTheEdge", 1.8f, false, false},
                                           EdgeCase{"AtTheWall", 2.45f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, IsTouchingNamesTheColliderInContact) {
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    BoxCollider2D& other = StaticBox("Other", {10, 0, 0}, {4, 1});
    Rigidbody2D& ball = Ball("Ball", {0, 0.76f, 0});
    Steps(5);
    auto& circle = *ball.GetComponent<CircleCollider2D>();
    EXPECT_TRUE(circle.IsTouching(ground));
    EXPECT_TRUE(ground.IsTouching(circle));
    EXPECT_FALSE(circle.IsTouching(other));
    EXPECT_EQ(circle.attachedRigidbody(), &ball);
    EXPECT_EQ(ground.attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace lh::test
