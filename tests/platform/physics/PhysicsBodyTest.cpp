// Bodies: impulses under gravity scale, velocity, the kinematic switch, frozen rotation,
// materials, and shapes that follow their object's scale.

#include <cmath>
#include <limits>

#include "PhysicsFixture.hpp"
#include "platform/core/Log.hpp"

namespace lh::test {
namespace {

constexpr float kG = 9.81f;  // world gravity, units/s²

// An impulse J on mass m starts the body at v0 = J/m. Box2D integrates velocity first, then
// position (semi-implicit Euler): after step k the velocity is v0 - k·a·dt with a = g·scale,
// and the body rises v·dt. It rises while v > 0, i.e. for N = ceil(v0 / (a·dt)) - 1 steps, so
// apex = Σ_{k=1..N} (v0 - k·a·dt)·dt = N·v0·dt - a·dt²·N(N+1)/2.
// (The continuous v0²/2a is higher by about v0·dt/2.)
struct ApexCase {
    float impulse, mass, gravityScale;
    int risingSteps;  // N, by hand
    float apex;       // metres, by hand from the formula above
};

class ImpulseApex : public PhysicsTest, public ::testing::WithParamInterface<ApexCase> {};

TEST_P(ImpulseApex, RisesToTheHeightOfTheDiscreteFlight) {
    const ApexCase c = GetParam();
    Rigidbody2D& rb = Ball("Jumper", {0, 0, 0});
    rb.SetMass(c.mass);
    rb.SetGravityScale(c.gravityScale);
    rb.AddForce(rb.transform().Up().xy() * c.impulse, ForceMode2D::Impulse);

    float apex = 0, previous = 0;
    int rising = 0;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        float y = rb.transform().Position().y;  // the transform follows the body
        if (y > previous) ++rising;
        apex = std::max(apex, y);
        previous = y;
    }
    EXPECT_EQ(rising, c.risingSteps);
    EXPECT_NEAR(apex, c.apex, 2e-3f);
    float v0 = c.impulse / c.mass, a = kG * c.gravityScale;
    EXPECT_NEAR(apex, v0 * v0 / (2 * a), v0 * kStep);  // close to the continuous flight
}

INSTANTIATE_TEST_SUITE_P(Table, ImpulseApex,
                         ::testing::Values(
                             // v0 10, a·dt 0.2943, v0/(a·dt) 33.98: N 33, apex 6.6 - 0.005886·561
                             ApexCase{10, 1, 1.5f, 33, 3.297954f},
                             // v0 5, a·dt 0.1962, 25.48: N 25, apex 2.5 - 0.003924·325
                             ApexCase{10, 2, 1.0f, 25, 1.224700f},
                             // v0 6, a·dt 0.0981, 61.16: N 61, apex 7.32 - 0.001962·1891
                             ApexCase{3, 0.5f, 0.5f, 61, 3.609858f}));

TEST_F(PhysicsTest, VelocityCarriesABodyWithoutGravityExactly) {
    Rigidbody2D& rb = Ball("Mover", {0, 0, 0});
    rb.SetGravityScale(0);
    rb.SetVelocity({3, -1});
    Steps(50);  // 1 s
    EXPECT_NEAR(rb.position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(rb.position().y, -1.0f, 1e-4f);
    EXPECT_NEAR(rb.transform().Position().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyKeepsItsVelocityIgnoresGravityAndImpulsesUntilDynamicAgain) {
    Rigidbody2D& rb = Ball("Switcher", {0, 0, 0});
    rb.SetVelocity({0, -2});
    rb.SetIsKinematic(true);
    EXPECT_EQ(rb.bodyType(), RigidbodyType2D::Kinematic);
    Steps(10);
    rb.AddForce({0, 50}, ForceMode2D::Impulse);  // no effect on a kinematic body
    Steps(10);
    EXPECT_NEAR(rb.velocity().y, -2.0f, 1e-6f);
    EXPECT_NEAR(rb.position().y, -2.0f * 20 * kStep, 1e-4f);

    rb.SetIsKinematic(false);
    Steps(1);
    EXPECT_NEAR(rb.velocity().y, -2.0f - kG * kStep, 1e-4f);
}

TEST_F(PhysicsTest, FrozenRotationKeepsABoxUprightWhenItLandsOnAnEdge) {
    StaticBox("Ground", {0, 0, 0}, {2, 1});
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen" : "free");
        GameObject& o = Make(freeze ? "Frozen" : "Free", {1.2f, 2, 0});
        o.AddComponent<BoxCollider2D>();
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetFreezeRotation(freeze);
        Steps(60);  // lands with most of its width past the ground's edge at x = 1
        if (freeze)
            EXPECT_EQ(o.transform().EulerAngles().z, 0.0f);
        else
            EXPECT_GT(std::fabs(o.transform().EulerAngles().z), 10.0f);
        engine.Destroy(o);
        Steps(1);
    }
}

TEST_F(PhysicsTest, BouncinessAndFrictionComeFromTheMaterial) {
    // A ball dropped 2 m onto ground: with full bounce (max of the two surfaces) it comes back
    // most of the way; with none it stays down.
    for (float bounce : {0.0f, 1.0f}) {
        SCOPED_TRACE(bounce);
        GameObject& ground = Make("Ground", {0, 0, 0});
        ground.AddComponent<BoxCollider2D>().SetSize({4, 1});
        Rigidbody2D& ball = Ball("Ball", {0, 2.75f, 0});
        ball.GetComponent<CircleCollider2D>()->SetSharedMaterial({0.4f, bounce});
        Steps(40);  // ~0.64 s to fall 2 m, then up again
        float high = 0;
        for (int i = 0; i < 40; ++i) {
            Steps(1);
            high = std::max(high, ball.position().y);
        }
        if (bounce > 0)
            EXPECT_GT(high, 2.25f);
        else
            EXPECT_LT(high, 0.8f);
        engine.Destroy(ground);
        engine.Destroy(ball.gameObject());
        Steps(1);
    }
    // A box sent sliding at 3 m/s: without friction it keeps its speed; with friction 1 it
    // stops (μ·g = 9.81 m/s² takes 3 m/s away in about 0.3 s).
    for (float friction : {0.0f, 1.0f}) {
        SCOPED_TRACE(friction);
        GameObject& ground = Make("Floor", {0, 0, 0});
        auto& floor = ground.AddComponent<BoxCollider2D>();
        floor.SetSize({40, 1});
        floor.SetSharedMaterial({friction, 0});
        GameObject& o = Make("Slider", {0, 1.0f, 0});
        o.AddComponent<BoxCollider2D>().SetSharedMaterial({friction, 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetFreezeRotation(true);
        Steps(10);
        rb.SetVelocity({3, 0});
        Steps(30);
        if (friction > 0)
            EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-3f);
        else
            EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-3f);
        engine.Destroy(ground);
        engine.Destroy(o);
        Steps(1);
    }
}

// Probes that lie just inside and just outside a shape, given as (x, y, inside).
struct ScaleProbe {
    Vector2 at;
    bool inside;
};

TEST_F(PhysicsTest, ShapesFollowTheLossyScaleMirroredOrNot) {
    // A 1 x 1 box on a child of a parent scaled (2, 1), itself scaled (-1, 3): the box spans
    // |2·-1| = 2 by |1·3| = 3, centred on the child.
    GameObject& parent = Make("Parent", {0, 0, 0});
    parent.transform().SetLocalScale({2, 1, 1});
    GameObject& child = Make("Child", {0, 0, 0}, &parent);
    child.transform().SetLocalScale({-1, 3, 1});
    child.AddComponent<BoxCollider2D>();
    // A right triangle (0,0) (1,0) (0,1) on an object mirrored in x lies left of its origin.
    GameObject& mirror = Make("Mirror", {10, 0, 0});
    mirror.transform().SetLocalScale({-1, 1, 1});
    mirror.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 0}, {0, 1}});

    const ScaleProbe probes[] = {{{0.95f, 0}, true}, {{1.1f, 0}, false},   {{0, 1.45f}, true},
                                 {{0, 1.6f}, false}, {{9.7f, 0.2f}, true}, {{10.3f, 0.2f}, false}};
    for (const ScaleProbe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.at.x << ", " << p.at.y);
        EXPECT_EQ(Physics2D::OverlapCircle(p.at, 0.01f) != nullptr, p.inside);
    }

    // A new scale takes effect at the next step: now |2·0.5| = 1 wide.
    child.transform().SetLocalScale({0.5f, 1, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapCircle({0.95f, 0}, 0.01f), nullptr);
    EXPECT_NE(Physics2D::OverlapCircle({0.45f, 0}, 0.01f), nullptr);
}

TEST_F(PhysicsTest, AShapeEmptiedByScaleIsLeftOutWithAWarning) {
    LogCapture log;
    GameObject& flat = Make("Flat", {0, 0, 0});
    flat.transform().SetLocalScale({1, 0, 1});
    flat.AddComponent<BoxCollider2D>();
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_TRUE(log.Contains("\"Flat\": BoxCollider2D left (in part) out of physics"));

    flat.transform().SetLocalScale({1, 1, 1});
    Steps(1);
    EXPECT_NE(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
}

// Every kind of collider as ground under a falling ball of radius 0.25. Box2D lets a resting
// shape sink one linear slop (0.005) into the 0.01 skin of polygons, edges and chains, so a
// ball on a top at height h rests at h + 0.25 + 0.005; on a circle there is no skin.
struct GroundCase {
    const char* name;
    void (*build)(GameObject& ground);
    float ballX;
    float restY;  // NaN: the ball falls through
};

class ShapeAsGround : public PhysicsTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(ShapeAsGround, HoldsABallAtItsTopOrLetsItThrough) {
    const GroundCase c = GetParam();
    c.build(Make("Ground", {0, 0, 0}));
    Rigidbody2D& ball = Ball("Ball", {c.ballX, 3, 0});
    Steps(100);
    if (std::isnan(c.restY))
        EXPECT_LT(ball.position().y, -1.0f);
    else
        EXPECT_NEAR(ball.position().y, c.restY, 0.01f);
    EXPECT_NEAR(ball.position().x, c.ballX, 0.01f);
}

const std::vector<Vector2> kRightToLeft{{2, 0.5f}, {0, 0.5f}, {-2, 0.5f}};

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeAsGround,
    ::testing::Values(
        GroundCase{"Box",
                   [](GameObject& g) {
                       g.AddComponent<BoxCollider2D>().SetSize({4, 1});
                   },
                   0, 0.755f},
        GroundCase{"Circle", [](GameObject& g) { g.AddComponent<CircleCollider2D>().SetRadius(1); },
                   0, 1.25f},
        GroundCase{"Capsule",
                   [](GameObject& g) {
                       auto& c = g.AddComponent<CapsuleCollider2D>();
                       c.SetSize({4, 1});
                       c.SetDirection(CapsuleDirection2D::Horizontal);
                   },
                   1, 0.75f},
        // A U shape: concave, cut into triangles; the ball sits in the hollow or on an arm.
        GroundCase{"ConcaveHollow",
                   [](GameObject& g) {
                       g.AddComponent<PolygonCollider2D>().SetPoints({{-2, -0.5f},
                                                                      {2, -0.5f},
                                                                      {2, 1},
                                                                      {1, 1},
                                                                      {1, 0.5f},
                                                                      {-1, 0.5f},
                                                                      {-1, 1},
                                                                      {-2, 1}});
                   },
                   0, 0.755f},
        GroundCase{"ConcaveArm",
                   [](GameObject& g) {
                       g.AddComponent<PolygonCollider2D>().SetPoints({{-2, -0.5f},
                                                                      {2, -0.5f},
                                                                      {2, 1},
                                                                      {1, 1},
                                                                      {1, 0.5f},
                                                                      {-1, 0.5f},
                                                                      {-1, 1},
                                                                      {-2, 1}});
                   },
                   1.5f, 1.255f},
        // Twelve corners, more than one Box2D polygon holds, one of them at the top (0, 1).
        GroundCase{
            "ManyCorners",
            [](GameObject& g) {
                std::vector<Vector2> ring;
                for (int i = 0; i < 12; ++i)
                    ring.push_back({std::cos(i * 3.14159265f / 6), std::sin(i * 3.14159265f / 6)});
                g.AddComponent<PolygonCollider2D>().SetPoints(ring);
            },
            0, 1.255f},
        GroundCase{"Edge",
                   [](GameObject& g) {
                       g.AddComponent<EdgeCollider2D>().SetPoints({{-2, 0.5f}, {2, 0.5f}});
                   },
                   0, 0.755f},
        GroundCase{"ChainRightToLeft",
                   [](GameObject& g) { g.AddComponent<ChainCollider2D>().SetPoints(kRightToLeft); },
                   0.5f, 0.755f},
        GroundCase{"ChainLeftToRightFacesDown",
                   [](GameObject& g) {
                       g.AddComponent<ChainCollider2D>().SetPoints({{-2, 0.5f}, {2, 0.5f}});
                   },
                   0.5f, std::numeric_limits<float>::quiet_NaN()},
        // Mirroring the object keeps the solid side where the local points put it.
        GroundCase{"MirroredChain",
                   [](GameObject& g) {
                       g.transform().SetLocalScale({-1, 1, 1});
                       g.AddComponent<ChainCollider2D>().SetPoints(kRightToLeft);
                   },
                   0.5f, 0.755f},
        // A loop given clockwise is still solid outside.
        GroundCase{"ClockwiseLoop",
                   [](GameObject& g) {
                       auto& chain = g.AddComponent<ChainCollider2D>();
                       chain.SetPoints({{-2, -0.5f}, {-2, 0.5f}, {2, 0.5f}, {2, -0.5f}});
                       chain.SetLoop(true);
                   },
                   0.5f, 0.755f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MassIsTheRigidbodysWhateverTheColliderSize) {
    // The same impulse gives the same speed to a small and a large body of mass 2.
    for (float size : {0.5f, 3.0f}) {
        GameObject& o = Make("Body", {size * 10, 0, 0});
        o.AddComponent<BoxCollider2D>().SetSize({size, size});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(0);
        rb.SetMass(2);
        rb.AddForce({4, 0}, ForceMode2D::Impulse);
        EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f) << size;
    }
    LogCapture log;
    Rigidbody2D& rb = Ball("Heavy", {0, 5, 0});
    rb.SetMass(0);
    EXPECT_EQ(rb.mass(), 1.0f);
    EXPECT_TRUE(log.Contains("mass 0.000000 is not a finite number above 0"));
}

}  // namespace
}  // namespace lh::test
