/*
 * Runs tweens through whole engine frames and checks what they have written to a transform or a
 * plain float after a chosen amount of time. A test starts tweens with the free functions in the
 * tween namespace, sets ease, delay and completion on what they return, then advances time with
 * Tick or Run and reads the target back. Starting a tween moves nothing by itself; the frames do.
 * ActiveCount and KillAll take no object, so the tests using them count on no other tweens being
 * alive.
 */
#include "platform/tween/Tween.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.hpp"

namespace lh {
namespace {

// Frames of 0.25 s are exact in binary and shorter than the engine's 1/3 s frame clamp, so
// tweens of 1 s land on exact progress values and the expected positions below are exact too.
constexpr float kQuarter = 0.25f;  // seconds

// Compares by component, each within the few rounding steps EXPECT_FLOAT_EQ allows. A mismatch is
// reported at a line in here, not at the caller, and the remaining components are still checked.
void ExpectVec(Vector3 actual, Vector3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// Members initialise in declaration order: engine has to stay above object, which is made by it,
// and object above t. GoogleTest builds a new fixture for each test, so positions and scales start
// from their defaults.
class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& object = engine.CreateObject("Mover");
    Transform& t = object.transform();
};

TEST_F(TweenTest, PositionFollowsTheEaseLinearOrDefaultOutQuad) {
    GameObject& other = engine.CreateObject("Other");
    tween::Move(t, {8, 4, 0}, 1.0f).SetEase(Ease::Linear);
    tween::Move(other.transform(), {8, 4, 0}, 1.0f);  // default ease: p * (2 - p)

    engine.Tick(kQuarter);
    ExpectVec(t.Position(), {2, 1, 0});
    ExpectVec(other.transform().Position(), {3.5f, 1.75f, 0});  // 0.25 * 1.75 = 0.4375
    engine.Tick(kQuarter);
    ExpectVec(t.Position(), {4, 2, 0});
    ExpectVec(other.transform().Position(), {6, 3, 0});  // 0.5 * 1.5 = 0.75
    // Two more frames bring the total to 4 * 0.25 = 1 s, the full duration, where both eases meet
    // at the end value.
    engine.Run(2, kQuarter);
    ExpectVec(t.Position(), {8, 4, 0});
    ExpectVec(other.transform().Position(), {8, 4, 0});
    // Finished tweens leave the count in the frame that completes them; no extra Tick is needed.
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, MoveIsInWorldSpaceAndLocalMoveInTheParentsSpace) {
    GameObject& parent = engine.CreateObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& a = engine.CreateObject("A", &parent);
    GameObject& b = engine.CreateObject("B", &parent);
    // The same motion given in two spaces. A goes from world x 10 to 14, so halfway it is at world
    // 12, which is local 2 under the parent at 10; B goes from local 0 to 4 and is also at local
    // 2.
    tween::Move(a.transform(), {14, 0, 0}, 1.0f).SetEase(Ease::Linear);
    tween::LocalMove(b.transform(), {4, 0, 0}, 1.0f).SetEase(Ease::Linear);

    engine.Run(2, kQuarter);
    ExpectVec(a.transform().LocalPosition(), {2, 0, 0});
    ExpectVec(b.transform().LocalPosition(), {2, 0, 0});
    engine.Run(2, kQuarter);
    ExpectVec(a.transform().Position(), {14, 0, 0});
    ExpectVec(b.transform().Position(), {14, 0, 0});
}

TEST_F(TweenTest, OneAxisMovesLeaveTheOtherAxesAndCombine) {
    t.SetPosition({1, 2, 3});
    // Both tweens write to one position in the same frames, so each may change only its own axis.
    // Halfway x is 1 + 0.5 * 4 = 3 and y is 2 - 0.5 * 4 = 0, while z keeps its 3.
    tween::MoveX(t, 5, 1.0f).SetEase(Ease::Linear);
    tween::MoveY(t, -2, 1.0f).SetEase(Ease::Linear);

    engine.Run(2, kQuarter);
    ExpectVec(t.Position(), {3, 0, 3});
    engine.Run(2, kQuarter);
    ExpectVec(t.Position(), {5, -2, 3});
}

TEST_F(TweenTest, ScaleUniformAndOneAxis) {
    GameObject& wide = engine.CreateObject("Wide");
    GameObject& tall = engine.CreateObject("Tall");
    wide.transform().SetLocalScale({2, 4, 1});
    tall.transform().SetLocalScale({2, 4, 1});
    // The single number is the end value for all three axes, here from the default 1 to 3. ScaleX
    // and ScaleY must keep the uneven scale on the axes they don't name.
    tween::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    tween::ScaleX(wide.transform(), 4, 1.0f).SetEase(Ease::Linear);
    tween::ScaleY(tall.transform(), 0, 1.0f).SetEase(Ease::Linear);

    engine.Run(2, kQuarter);
    ExpectVec(t.LocalScale(), {2, 2, 2});
    ExpectVec(wide.transform().LocalScale(), {3, 4, 1});
    ExpectVec(tall.transform().LocalScale(), {2, 2, 1});
    engine.Run(2, kQuarter);
    ExpectVec(t.LocalScale(), {3, 3, 3});
    ExpectVec(wide.transform().LocalScale(), {4, 4, 1});
    ExpectVec(tall.transform().LocalScale(), {2, 0, 1});
}

TEST_F(TweenTest, RotateTakesTheShorterWayAndLandsOnTheEnd) {
    struct Case {
        float from, to;
        float quarter, half;  // degrees after 0.25 s and 0.5 s of a 1 s linear tween
    };
    // 350 -> 10 is +20 through 360, not -340; 10 -> 350 is -20 through 0.
    const std::vector<Case> cases = {{350, 10, 355, 360}, {10, 350, 5, 0}, {-90, 90, -45, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Resets the start for this case. The previous case's tween has run its full second by
        // now, so it cannot write over the new angle.
        t.SetLocalEulerAngles({0, 0, c.from});
        tween::Rotate(t, {0, 0, c.to}, 1.0f).SetEase(Ease::Linear);
        engine.Tick(kQuarter);
        // Angles are expected back as written, not wrapped into 0 to 360: 350 + 0.5 * 20 reads as
        // 360, not 0. For -90 to 90 both ways are 180 long and the positive one is taken, giving
        // -90 + 45 = -45 here.
        EXPECT_FLOAT_EQ(t.LocalEulerAngles().z, c.quarter);
        engine.Tick(kQuarter);
        EXPECT_FLOAT_EQ(t.LocalEulerAngles().z, c.half);
        engine.Run(2, kQuarter);
        // For 350 to 10, start plus delta would be 370: the same rotation, but a different number
        // for code that reads the angle later.
        EXPECT_EQ(t.LocalEulerAngles().z, c.to);  // exactly the end, not from + delta
    }
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayIsOver) {
    // The delay uses up exactly two frames, so the whole run takes 1.5 s, or six frames. With the
    // start read late, halfway is 2 + 0.5 * 8 = 6; a start read at creation would give 5.
    tween::MoveX(t, 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    engine.Tick(kQuarter);
    EXPECT_EQ(t.Position().x, 0);
    t.SetPosition({2, 0, 0});  // moved while the tween waits
    engine.Tick(kQuarter);     // the delay is over: starts from 2
    EXPECT_FLOAT_EQ(t.Position().x, 2);
    engine.Run(2, kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 6);
    engine.Run(2, kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 10);
}

TEST_F(TweenTest, CompletionRunsOnceAndAChainStartsFromTheEnd) {
    std::vector<std::string> done;
    // The callback runs inside the Tick that finishes the tween and starts another while tweens
    // are being updated. The new one must wait for the next frame, otherwise x would already have
    // left 4 below. The lambdas hold done by reference, so no frame may run them after the test
    // body ends.
    Tween first = tween::MoveX(t, 4, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        done.push_back("first at " + std::to_string(t.Position().x));
        tween::MoveX(t, 0, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            done.push_back("second");
        });
    });
    engine.Run(2, kQuarter);
    EXPECT_EQ(done, std::vector<std::string>{"first at " + std::to_string(4.0f)});
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 1);  // the chained tween, not yet advanced
    EXPECT_FLOAT_EQ(t.Position().x, 4);

    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 2);
    engine.Tick(kQuarter);
    EXPECT_EQ(done.size(), 2u);
    engine.Run(4, kQuarter);
    first.Kill(true);  // finished already: no second completion
    EXPECT_EQ(done, (std::vector<std::string>{"first at " + std::to_string(4.0f), "second"}));
    // A Kill(true) that still acted on the finished tween would have put x back to its end value,
    // 4.
    EXPECT_FLOAT_EQ(t.Position().x, 0);
}

TEST_F(TweenTest, TweenOnAnInactiveTargetRunsAndCompletes) {
    // Tweens advance even though their target is inactive, so a hidden object can still be scaled
    // and its completion still comes.
    object.SetActive(false);
    int completed = 0;
    tween::Scale(t, 0.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 0.5f);
    engine.Tick(kQuarter);
    EXPECT_EQ(completed, 1);
    ExpectVec(t.LocalScale(), {0, 0, 0});
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
    int completed = 0;
    Tween tw = tween::MoveX(t, 10, 0.5f).OnComplete([&] { ++completed; });
    engine.Tick(kQuarter);
    engine.Destroy(object);  // would have completed in the next frame, before its removal
    engine.Run(4, kQuarter);
    EXPECT_EQ(completed, 0);
    // The handle may outlive its target: it reports inactive, and killing it is harmless.
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
    tw.Kill(true);  // nothing to complete on a destroyed target
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillAllStopsEveryTweenWithOrWithoutCompletions) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "with completions" : "without completions");
        // Both passes share one engine, and the pass without completions leaves x at 2 and the
        // scale at 1.5, so the start values are set again. The callbacks refer to this pass's own
        // counter, which is gone after the pass; KillAll has to drop them by then.
        t.SetPosition({0, 0, 0});
        t.SetLocalScale({1, 1, 1});
        int completed = 0;
        tween::MoveX(t, 8, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        tween::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        engine.Tick(kQuarter);

        // Returns how many tweens it stopped. With true they jump to their ends, 8 and 3, and call
        // their completions; with false they stay where one quarter left them, 8 * 0.25 = 2 and 1
        // + 2 * 0.25 = 1.5.
        EXPECT_EQ(tween::KillAll(complete), 2);
        EXPECT_EQ(completed, complete ? 2 : 0);
        EXPECT_FLOAT_EQ(t.Position().x, complete ? 8 : 2);
        EXPECT_FLOAT_EQ(t.LocalScale().x, complete ? 3 : 1.5f);
        engine.Run(8, kQuarter);  // nothing moves any more
        EXPECT_FLOAT_EQ(t.Position().x, complete ? 8 : 2);
        EXPECT_EQ(completed, complete ? 2 : 0);
        EXPECT_EQ(tween::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, KillOfOneObjectLeavesTheOthers) {
    GameObject& other = engine.CreateObject("Other");
    tween::MoveX(t, 8, 1.0f).SetEase(Ease::Linear);
    tween::MoveX(other.transform(), 8, 1.0f).SetEase(Ease::Linear);
    engine.Tick(kQuarter);
    // Takes the object, not a tween, and returns the number stopped. The target stays at its
    // quarter value 2 while the other goes on to 4.
    EXPECT_EQ(tween::Kill(object), 1);
    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 2);
    EXPECT_FLOAT_EQ(other.transform().Position().x, 4);
}

TEST_F(TweenTest, ZeroDurationCompletesAtItsFirstUpdateNotAtCreation) {
    int completed = 0;
    tween::Move(t, {5, 0, 0}, 0.0f).OnComplete([&] { ++completed; });
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(t.Position().x, 0);
    // The first frame finishes the tween whatever the frame's length; the second Tick below shows
    // that it does not complete again.
    engine.Tick(0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.Position().x, 5);
    engine.Tick(0.1f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndTheirDelays) {
    GameObject& waiting = engine.CreateObject("Waiting");
    int completed = 0;
    tween::MoveX(t, 4, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    tween::MoveX(waiting.transform(), 4, 0.25f).SetEase(Ease::Linear).SetDelay(0.5f);
    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 1);

    Time::SetTimeScale(0);
    // Eight frames would be 2 s of unscaled time, enough to finish both tweens, delay included.
    engine.Run(8, kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 1);
    EXPECT_EQ(waiting.transform().Position().x, 0);
    EXPECT_EQ(completed, 0);

    // Set through the engine's own time object this time; it undoes what the static setter did.
    // The waiting tween had used 0.25 s of its 0.5 s delay before the freeze, so it needs one
    // frame for the rest and one for its 0.25 s move.
    engine.time().timeScale = 1;
    engine.Tick(kQuarter);  // both resume where they stopped
    EXPECT_FLOAT_EQ(t.Position().x, 2);
    EXPECT_EQ(waiting.transform().Position().x, 0);  // its delay just ran out
    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(t.Position().x, 3);
    EXPECT_FLOAT_EQ(waiting.transform().Position().x, 4);
    EXPECT_EQ(completed, 0);
    engine.Tick(kQuarter);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ToTweensAnyFloatAndEndsWithItsOwner) {
    float volume = 1;
    int completed = 0;
    // The object is only the owner that bounds the tween's life; the value goes through the getter
    // and setter. From 1 to 0, one quarter gives 0.75. The lambdas refer to the local volume, so
    // the tween must not run after this test's body.
    tween::To(
        object, [&] { return volume; }, [&](float v) { volume = v; }, 0, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completed; });
    engine.Tick(kQuarter);
    EXPECT_FLOAT_EQ(volume, 0.75f);
    engine.Destroy(object);  // the object goes at the end of the frame; the tween stops now
    engine.Run(8, kQuarter);
    EXPECT_FLOAT_EQ(volume, 0.75f);
    EXPECT_EQ(completed, 0);
}

}  // namespace
}  // namespace lh
