// World placement through a parent that is moved, rotated, scaled and mirrored; re-parenting
// with and without keeping the world placement.

#include "CoreFixture.hpp"
#include "platform/core/Log.hpp"

namespace lh::test {
namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

struct ParentCase {
    const char* rule;
    Vector3 position, euler, scale;  // the parent's
    Vector3 childWorld;              // of the child at local (2, 3)
    Vector3 localForWorld57;         // the child's local position once placed at world (5, 7)
};

using TransformTest = CoreTest;

TEST_F(TransformTest, AChildIsPlacedThroughItsParentsScaleThenRotationThenPosition) {
    // By hand: the local point is scaled, turned counter-clockwise, then moved by the parent.
    const ParentCase cases[] = {
        {"moved", {1, 2, 0}, {0, 0, 0}, {1, 1, 1}, {3, 5, 0}, {4, 5, 0}},
        {"turned 90 degrees", {1, 2, 0}, {0, 0, 90}, {1, 1, 1}, {-2, 4, 0}, {5, -4, 0}},
        {"mirrored in x", {1, 2, 0}, {0, 0, 0}, {-1, 1, 1}, {-1, 5, 0}, {-4, 5, 0}},
        {"mirrored and turned 90", {1, 2, 0}, {0, 0, 90}, {-1, 1, 1}, {-2, 0, 0}, {-5, -4, 0}},
        {"doubled and turned 90", {1, 2, 0}, {0, 0, 90}, {2, 2, 1}, {-5, 6, 0}, {2.5f, -2, 0}},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.rule);
        GameObject& parent = engine.CreateObject("Parent");
        parent.transform().SetLocalPosition(c.position);
        parent.transform().SetLocalEulerAngles(c.euler);
        parent.transform().SetLocalScale(c.scale);
        GameObject& child = engine.CreateObject("Child", &parent);
        child.transform().SetLocalPosition({2, 3, 0});

        ExpectNear(child.transform().Position(), c.childWorld);
        ExpectNear(parent.transform().TransformPoint({2, 3, 0}), c.childWorld);
        ExpectNear(parent.transform().InverseTransformPoint(c.childWorld), {2, 3, 0});

        child.transform().SetPosition({5, 7, 0});
        ExpectNear(child.transform().LocalPosition(), c.localForWorld57);
        ExpectNear(child.transform().Position(), {5, 7, 0});
        engine.Destroy(parent);
        engine.Tick(1.0f / 60);
    }
}

TEST_F(TransformTest, PlacingInTheWorldFollowsEveryChangeOfTheParentAndOfItsAncestors) {
    // One parent goes through every placement above, then its own parent moves: a world
    // placement of the child must use the parent's latest placement each time.
    const ParentCase cases[] = {
        {"moved", {1, 2, 0}, {0, 0, 0}, {1, 1, 1}, {3, 5, 0}, {4, 5, 0}},
        {"mirrored and turned 90", {1, 2, 0}, {0, 0, 90}, {-1, 1, 1}, {-2, 0, 0}, {-5, -4, 0}},
        {"doubled and turned 90", {1, 2, 0}, {0, 0, 90}, {2, 2, 1}, {-5, 6, 0}, {2.5f, -2, 0}},
    };
    GameObject& grandparent = engine.CreateObject("Grandparent");
    GameObject& parent = engine.CreateObject("Parent", &grandparent);
    GameObject& child = engine.CreateObject("Child", &parent);
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.rule);
        parent.transform().SetLocalPosition(c.position);
        parent.transform().SetLocalEulerAngles(c.euler);
        parent.transform().SetLocalScale(c.scale);
        child.transform().SetPosition({5, 7, 0});
        ExpectNear(child.transform().LocalPosition(), c.localForWorld57);
    }
    // The grandparent moves the last parent to world (0, 4): world (5, 7) is 5 to its right
    // and 3 up, which its 90 degree turn and double size make local (1.5, -2.5).
    grandparent.transform().SetLocalPosition({-1, 2, 0});
    child.transform().SetPosition({5, 7, 0});
    ExpectNear(child.transform().LocalPosition(), {1.5f, -2.5f, 0});
    ExpectNear(child.transform().Position(), {5, 7, 0});
    ExpectNear(parent.transform().InverseTransformPoint({5, 7, 0}), {1.5f, -2.5f, 0});
}

struct ReparentCase {
    bool worldPositionStays;
    Vector3 local, world;
    float localAngle, worldAngle;  // degrees about z
    float localScale;
};

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementOnlyWhenAskedTo) {
    // Parent at (10, 0), turned 90, doubled. The child stands at (4, 6), turned 30.
    // Kept: local = ((4, 6) - (10, 0)) turned back 90, halved = (3, 3); angle 30 - 90.
    // Not kept: local stays (4, 6), so world = (10, 0) + turn90(2 * (4, 6)) = (-2, 8).
    const ReparentCase cases[] = {
        {true, {3, 3, 0}, {4, 6, 0}, -60, 30, 0.5f},
        {false, {4, 6, 0}, {-2, 8, 0}, 30, 120, 1},
    };
    for (const ReparentCase& c : cases) {
        SCOPED_TRACE(c.worldPositionStays ? "world placement kept" : "local placement kept");
        GameObject& parent = engine.CreateObject("Parent");
        parent.transform().SetLocalPosition({10, 0, 0});
        parent.transform().SetLocalEulerAngles({0, 0, 90});
        parent.transform().SetLocalScale({2, 2, 1});
        GameObject& child = engine.CreateObject("Child");
        child.transform().SetLocalPosition({4, 6, 0});
        child.transform().SetLocalEulerAngles({0, 0, 30});

        child.SetParent(&parent, c.worldPositionStays);

        EXPECT_EQ(child.parent(), &parent);
        ExpectNear(child.transform().LocalPosition(), c.local);
        ExpectNear(child.transform().Position(), c.world);
        EXPECT_NEAR(child.transform().LocalEulerAngles().z, c.localAngle, kTolerance);
        EXPECT_NEAR(child.transform().EulerAngles().z, c.worldAngle, kTolerance);
        EXPECT_NEAR(child.transform().LocalScale().x, c.localScale, kTolerance);

        child.SetParent(nullptr);  // back to a root, world placement kept
        ExpectNear(child.transform().LocalPosition(), c.world);
        EXPECT_NEAR(child.transform().LocalEulerAngles().z, c.worldAngle, kTolerance);
        engine.Destroy(parent);
        engine.Destroy(child);
        engine.Tick(1.0f / 60);
    }
}

TEST_F(TransformTest, AnObjectCannotBecomeAChildOfItsOwnDescendant) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = engine.CreateObject("Child", &root);
    LogCapture log;

    root.SetParent(&child);

    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(child.parent(), &root);
    EXPECT_EQ(engine.Find("Root/Child"), &child);
}

TEST_F(TransformTest, EachMoveLogReaderSeesEveryFirstMoveSinceItLastTookTheTransform) {
    using Reader = Transform::MoveReader;
    GameObject& root = engine.CreateObject("Root");
    GameObject& middle = engine.CreateObject("Middle", &root);
    GameObject& leaf = engine.CreateObject("Leaf", &middle);
    GameObject& other = engine.CreateObject("Other");
    std::vector<Transform*> drawn, simulated;
    leaf.transform().SetMoveLog(&drawn, Reader::Drawing);
    leaf.transform().SetMoveLog(&simulated, Reader::Physics);
    auto take = [](std::vector<Transform*>& log, Reader reader) {
        for (Transform* t : log) t->TakenFromMoveLog(reader);
        log.clear();
    };

    root.transform().SetLocalPosition({1, 0, 0});  // through two ancestors
    middle.transform().SetLocalScale({2, 2, 1});     // already noted: not again
    EXPECT_EQ(drawn, std::vector<Transform*>{&leaf.transform()});
    EXPECT_EQ(simulated, drawn);

    // One reader taking it does not hide the next move from the other, nor from itself,
    // although nobody read the world matrix in between.
    take(simulated, Reader::Physics);
    middle.transform().SetLocalPosition({0, 1, 0});
    EXPECT_EQ(simulated, std::vector<Transform*>{&leaf.transform()});
    EXPECT_EQ(drawn.size(), 1u);
    take(simulated, Reader::Physics);
    take(drawn, Reader::Drawing);
    leaf.SetParent(&other);  // a new parent moves it too
    root.transform().SetLocalPosition({5, 0, 0});  // no longer an ancestor
    EXPECT_EQ(simulated, std::vector<Transform*>{&leaf.transform()});
    EXPECT_EQ(drawn, simulated);
    take(simulated, Reader::Physics);
    other.transform().SetLocalEulerAngles({0, 0, 30});
    EXPECT_EQ(simulated.size(), 1u);
    leaf.transform().SetMoveLog(nullptr, Reader::Physics);
    take(drawn, Reader::Drawing);
    leaf.transform().SetLocalPosition({0, 2, 0});
    EXPECT_EQ(simulated.size(), 1u);  // stopped
    EXPECT_EQ(drawn.size(), 1u);
}

}  // namespace
}  // namespace lh::test
