// The camera followers and the scrolling background.

#include "PropsFixture.hpp"
#include "flow/Main.hpp"
#include "gameplay/BasicCameraTracker.hpp"
#include "gameplay/BgScroller.hpp"
#include "gameplay/CameraController.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh::test {
namespace {

TEST(CameraRounding, ExactHalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int expected;
    };
    for (Case c : {Case{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {-0.5f, 0},
                   {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {2.4999f, 2}, {7.0f, 7}})
        EXPECT_EQ(CameraController::RoundHalfToEven(c.value), c.expected) << c.value;
}

class FollowTest : public PropsTest {
protected:
    FollowTest() : player(Make("Player", {0, 0, 0})), cam(Make("Camera", {0, 0, -10})) {
        follow = &cam.AddComponent<CameraController>();
        follow->player = &player;
        follow->offset = {2, 1};
    }
    void MovePlayer(float x, float y = 0) { player.transform().SetPosition({x, y, 0}); }
    Vector3 CamPos() const { return cam.transform().Position(); }

    GameObject& player;
    GameObject& cam;
    CameraController* follow = nullptr;
};

TEST_F(FollowTest, StartSnapsAheadOfThePlayerAndIgnoresTheSignOfTheLookAhead) {
    for (float lookAhead : {2.0f, -2.0f}) {
        for (bool left : {false, true}) {
            follow->offset = {lookAhead, 1};
            follow->faceLeft = left;
            MovePlayer(3.6f, 2);
            follow->Start();
            EXPECT_EQ(follow->offset.x, 2.0f);
            EXPECT_EQ(follow->lastX, 4);
            EXPECT_NEAR(CamPos().x, left ? 1.6f : 5.6f, 1e-5f) << lookAhead << left;
            EXPECT_EQ(CamPos().y, 3.0f);
            EXPECT_EQ(CamPos().z, -10.0f);
        }
    }
}

TEST_F(FollowTest, TheLookAheadTurnsOnlyWhenTheRoundedXChanges) {
    struct Case {
        float from, to;
        bool leftBefore, leftAfter;
    };
    for (Case c : {Case{2.4f, 2.6f, true, false},    // 2 -> 3
                   {2.5f, 2.6f, true, false},        // 2 -> 3
                   {1.5f, 2.4f, true, true},         // 2 -> 2
                   {2.6f, 2.4f, false, true},        // 3 -> 2
                   {3.5f, 4.4f, false, false}}) {    // 4 -> 4
        MovePlayer(c.from);
        follow->FindPlayer(c.leftBefore);
        follow->faceLeft = c.leftBefore;
        MovePlayer(c.to);
        follow->Update();
        EXPECT_EQ(follow->faceLeft, c.leftAfter) << c.from << " -> " << c.to;
    }
}

TEST_F(FollowTest, MovesAtMostDampingPerSecondAndLandsOnANearTarget) {
    engine.Tick(kFrame);  // Start: on the target (2, 1)
    ASSERT_EQ(CamPos(), (Vector3{2, 1, -10}));
    MovePlayer(0.01f);  // target (2.01, 1): nearer than one frame's move of 1.5 × 0.01
    engine.Tick(kFrame);
    EXPECT_NEAR(CamPos().x, 2.01f, 1e-6f);

    MovePlayer(30);  // target (32, 1): far away
    engine.Tick(kFrame);
    EXPECT_NEAR(CamPos().x, 2.01f + 1.5f * kFrame, 1e-5f);
    EXPECT_EQ(CamPos().y, 1.0f);
    EXPECT_EQ(CamPos().z, -10.0f);
}

TEST_F(FollowTest, StaysWhereItIsOnceThePlayerIsGone) {
    engine.Tick(kFrame);
    MovePlayer(10);
    engine.Destroy(player);
    engine.Tick(kFrame);  // gone at the end of this frame
    Vector3 before = CamPos();
    Run(1.0f);
    EXPECT_EQ(CamPos(), before);
}

class TrackerTest : public PropsTest {
protected:
    TrackerTest() : target(Make("Target", {10, 4, 0})), cam(Make("Camera", {0, 0, 0})) {
        main = &Make("Main", {0, 0, 0}).AddComponent<Main>();
        main->SetEnabled(false);  // only its isover flag is read here
        tracker = &cam.AddComponent<BasicCameraTracker>();
        tracker->m_Target = &target;
        tracker->m_InterpolationFactor = 2;
        tracker->main = main;
    }
    Vector3 CamPos() const { return cam.transform().Position(); }

    GameObject& target;
    GameObject& cam;
    Main* main = nullptr;
    BasicCameraTracker* tracker = nullptr;
};

TEST_F(TrackerTest, LateTickCoversTheFactorTimesTheFrameOfTheRemainingDistance) {
    engine.Tick(kFrame);
    // desired (10, 4, -10); one frame: 2 × 0.01 of the way.
    Vector3 p = CamPos();
    EXPECT_NEAR(p.x, 0.2f, 1e-5f);
    EXPECT_NEAR(p.y, 0.08f, 1e-5f);
    EXPECT_NEAR(p.z, -0.2f, 1e-5f);
}

TEST_F(TrackerTest, PhysicsTickModeMovesOncePerPhysicsStep) {
    tracker->m_UseFixedUpdate = true;
    engine.Tick(kFrame);  // no physics step yet
    EXPECT_EQ(CamPos(), Vector3::Zero());
    engine.Tick(kFrame);  // one step of 0.02 s
    EXPECT_NEAR(CamPos().x, 10 * 2 * 0.02f, 1e-5f);
}

TEST_F(TrackerTest, StandsStillPausedOverOrWithoutFactor) {
    struct Case {
        const char* what;
        bool pause, over, fixed;
        float factor;
    };
    for (Case c : {Case{"paused", true, false, false, 2}, {"paused, fixed", true, false, true, 2},
                   {"over", false, true, false, 2}, {"over, fixed", false, true, true, 2},
                   {"factor 0", false, false, false, 0}, {"factor 0, fixed", false, false, true, 0}}) {
        cam.transform().SetPosition(Vector3::Zero());
        GameManager::Instance().ForPause = c.pause;
        main->isover = c.over;
        tracker->m_UseFixedUpdate = c.fixed;
        tracker->m_InterpolationFactor = c.factor;
        Run(0.5f);
        EXPECT_EQ(CamPos(), Vector3::Zero()) << c.what;
    }
    GameManager::Instance().ForPause = false;
}

TEST_F(TrackerTest, WithoutTheLevelControllerItReportsOnceAndHolds) {
    tracker->main = nullptr;
    LogCapture log;
    Run(0.5f);
    EXPECT_EQ(CamPos(), Vector3::Zero());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("main is not set"));
}

TEST_F(PropsTest, BackgroundOffsetGrowsWithoutBoundOnItsOwnMaterial) {
    auto shared = std::make_shared<Material>();
    GameObject& bg = Make("Background", {0, 0, 0});
    auto& renderer = bg.AddComponent<SpriteRenderer>();
    renderer.sharedMaterial = shared;
    auto& other = Make("Other", {0, 0, 0}).AddComponent<SpriteRenderer>();
    other.sharedMaterial = shared;
    auto& scroller = bg.AddComponent<BgScroller>();
    scroller.scrollSpeed = 0.5f;

    Run(3.0f);
    EXPECT_NEAR(scroller.distance, 1.5f, 1e-4f);  // past one texture width: no wrap
    ASSERT_NE(scroller.mat, nullptr);
    EXPECT_NEAR(renderer.material().mainTextureOffset.x, 1.5f, 1e-4f);
    EXPECT_EQ(renderer.material().mainTextureOffset.y, 0.0f);
    EXPECT_EQ(shared->mainTextureOffset, Vector2{});  // the other renderer stays still
}

}  // namespace
}  // namespace lh::test
