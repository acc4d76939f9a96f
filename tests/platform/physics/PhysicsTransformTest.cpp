// Transforms and bodies: code and tweens move bodies, steps move transforms, children ride.

#include <cmath>

#include "PhysicsFixture.hpp"
#include "platform/tween/Tween.hpp"

namespace lh::test {
namespace {

TEST_F(PhysicsTest, ATweenedTransformCarriesItsBody) {
    GameObject& platform = Make("Platform", {0, 0, 0});
    platform.AddComponent<BoxCollider2D>().SetSize({2, 0.5f});
    auto& rb = platform.AddComponent<Rigidbody2D>();
    rb.SetIsKinematic(true);
    tween::Move(platform.transform(), {4, 2, 0}, 0.5f).SetEase(Ease::Linear);

    Steps(12);
    Vector2 halfway = platform.transform().Position().xy();  // where the tween put it
    EXPECT_GT(halfway.x, 1.0f);
    EXPECT_LT(halfway.x, 3.0f);
    EXPECT_NEAR(halfway.y, halfway.x / 2, 1e-5f);  // linear along the straight line
    Steps(1);                                      // the next step moves the body there
    EXPECT_EQ(rb.position(), halfway);

    Steps(20);
    EXPECT_NEAR(rb.position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(rb.position().y, 2.0f, 1e-5f);
    EXPECT_EQ(platform.transform().Position(), (Vector3{4, 2, 0}));  // the body did not drift
    EXPECT_EQ(Physics2D::OverlapCircle({4, 2}, 0.1f), platform.GetComponent<BoxCollider2D>());
}

TEST_F(PhysicsTest, ATweenedStaticColliderIsFoundWhereItWent) {
    BoxCollider2D& tile = StaticBox("Tile", {0, 0, 0}, {1, 1});
    Steps(1);
    tween::MoveY(tile.transform(), -10, 0.5f);
    Steps(30);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0, -10}, 0.1f), &tile);
    // Something falling onto the moved tile lands on it there.
    Rigidbody2D& ball = Ball("Ball", {0, -8, 0});
    Steps(60);
    EXPECT_NEAR(ball.position().y, -10 + 0.5f + 0.25f, 0.02f);
}

TEST_F(PhysicsTest, ChildCollidersRideTheirBodyWithTheirOffsetAndRotation) {
    // A body turned 90° carries a child collider placed 1 along its local x: in the world that
    // is 1 along y. The child's own offset (0.5 along local x) turns with it too.
    GameObject& body = Make("Body", {3, 0, 0});
    body.transform().SetLocalEulerAngles({0, 0, 90});
    auto& rb = body.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(0);
    GameObject& arm = Make("Arm", {1, 0, 0}, &body);
    auto& hand = arm.AddComponent<CircleCollider2D>();
    hand.SetRadius(0.2f);
    hand.SetOffset({0.5f, 0});
    EXPECT_EQ(Physics2D::OverlapCircle({3, 1.5f}, 0.05f), &hand);
    EXPECT_EQ(hand.attachedRigidbody(), &rb);

    rb.SetVelocity({-2, 0});
    Steps(50);  // 1 s: the body is at x = 1
    EXPECT_NEAR(body.transform().Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(arm.transform().Position().x, 1.0f, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapCircle({1, 1.5f}, 0.05f), &hand);

    // Moving the child on its own moves only its collider.
    arm.transform().SetLocalPosition({2, 0, 0});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapCircle({1 - 0.04f, 2.5f}, 0.05f), &hand);
}

TEST_F(PhysicsTest, CollidersFollowEveryMoveOfTheirAncestorsStepAfterStep) {
    // A static tile two parents down, and a body's collider below an object of its own: each
    // move, rescale or new parent above them is seen by the next step, the second move as
    // well as the first.
    GameObject& level = Make("Level", {0, 0, 0});
    GameObject& row = Make("Row", {0, 0, 0}, &level);
    GameObject& tileObject = Make("Tile", {0, 0, 0}, &row);
    auto& tile = tileObject.AddComponent<BoxCollider2D>();
    tile.SetSize({1, 1});
    GameObject& body = Make("Body", {10, 0, 0});
    body.AddComponent<Rigidbody2D>().SetIsKinematic(true);
    GameObject& arm = Make("Arm", {0, 0, 0}, &body);
    auto& hand = Make("Hand", {0, 0, 0}, &arm).AddComponent<CircleCollider2D>();
    hand.SetRadius(0.3f);
    GameObject& elsewhere = Make("Elsewhere", {0, -5, 0});
    Steps(1);

    auto found = [](Vector2 at) { return Physics2D::OverlapCircle(at, 0.05f); };
    for (float x : {2.0f, 4.0f}) {
        level.transform().SetLocalPosition({x, 0, 0});
        arm.transform().SetLocalPosition({0, x, 0});
        Steps(1);
        EXPECT_EQ(found({x, 0}), &tile) << x;
        EXPECT_EQ(found({10, x}), &hand) << x;
    }
    EXPECT_EQ(found({0, 0}), nullptr);
    EXPECT_EQ(found({10, 0}), nullptr);

    row.SetParent(&elsewhere, false);
    arm.transform().SetLocalScale({3, 3, 1});
    Steps(1);
    EXPECT_EQ(found({0, -5}), &tile);
    EXPECT_EQ(found({4, 0}), nullptr);
    EXPECT_EQ(found({10, 4 + 0.8f}), &hand);  // its radius scaled by 3

    row.transform().SetLocalScale({3, 1, 1});
    Steps(1);
    EXPECT_EQ(found({1.2f, -5}), &tile);
}

TEST_F(PhysicsTest, BodiesComeAndGoWithTheirObjectAndKeepTheirVelocity) {
    Rigidbody2D& rb = Ball("Runner", {0, 0, 0});
    rb.SetGravityScale(0);
    rb.SetVelocity({1, 0});
    Steps(10);
    rb.gameObject().SetActive(false);
    EXPECT_FALSE(rb.IsSimulated());
    EXPECT_EQ(Physics2D::OverlapCircle({0.2f, 0}, 0.1f), nullptr);
    Steps(10);  // out of the world: it does not move
    rb.gameObject().SetActive(true);
    EXPECT_TRUE(rb.IsSimulated());
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-6f);
    Steps(10);
    EXPECT_NEAR(rb.position().x, 20 * kStep, 1e-4f);

    // Removing the Rigidbody2D leaves its collider static where the body was.
    engine.Destroy(rb);
    Steps(1);
    auto* circle = engine.Find("Runner")->GetComponent<CircleCollider2D>();
    EXPECT_TRUE(circle->IsSimulated());
    EXPECT_EQ(circle->attachedRigidbody(), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({20 * kStep, 0}, 0.05f), circle);
}

}  // namespace
}  // namespace lh::test
