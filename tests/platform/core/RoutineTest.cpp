// Stepped routines: their waits, nesting, who owns them and what stops them, and what a throw
// inside one does.

#include <functional>
#include <stdexcept>

#include "CoreFixture.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/RoutineScheduler.hpp"
#include "platform/core/Time.hpp"

namespace lh::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The journal is held by reference across the wait, so it must outlive the routine; the number of
// seconds is copied into the coroutine's own frame.
Routine WaitSeconds(Journal& steps, float seconds) {
    steps.push_back("begin");
    co_await WaitForSeconds{seconds};
    steps.push_back("end");
}

// Each note is written after a wait, so it records the frame in which the routine was resumed, not
// the one in which it began to wait.
Routine NoteTwoFrames(Journal& steps) {
    for (int i = 0; i < 2; ++i) {
        co_await NextFrame{};
        steps.push_back("frame " + std::to_string(Time::frameCount()));
    }
}

Routine WaitFor(Journal& steps, const bool& flag) {
    steps.push_back("begin");
    // The flag is captured by reference, so each check reads its present value. A test can change
    // it while the routine is suspended.
    co_await WaitUntil{[&flag] { return flag; }};
    steps.push_back("end");
}

Routine Child(Journal& steps) {
    steps.push_back("child begin");
    co_await NextFrame{};
    steps.push_back("child end");
}

Routine Parent(Journal& steps) {
    steps.push_back("parent begin");
    // Awaiting a routine runs it as part of this one: the line below is reached after the child's
    // last step.
    co_await Child(steps);
    steps.push_back("parent end");
}

// Has no end of its own, so if it stops, something else stopped it. It notes a tick before each
// wait, which puts the first one inside StartCoroutine.
Routine Forever(Journal& steps) {
    for (;;) {
        steps.push_back("tick");
        co_await NextFrame{};
    }
}

// The action is taken by value, so the coroutine keeps its own copy through the first wait.
Routine ActThenWait(Journal& steps, std::function<void()> act) {
    // Moves the action out of StartCoroutine and into a frame, where the scheduler is the one
    // running the routine.
    co_await NextFrame{};
    steps.push_back("acts");
    act();
    steps.push_back("goes on to its wait");
    co_await NextFrame{};
    // An entry from here would mean that the routine had outlived the loss of its object.
    steps.push_back("resumed after all");
}

class RoutineTest : public CoreTest {
protected:
    // Clears the owner's wake-up entries, so tests that read the probes' journal start from
    // nothing.
    RoutineTest() : owner(MakeProbe("Owner")) { Take(); }

    // Counts the routines of the whole engine, not just the owner's, so a leftover from any object
    // shows up.
    std::size_t Running() { return engine.routines().Count(); }

    Probe& owner;
    Journal steps;  // what the routines did, apart from the probes' callbacks
};

TEST_F(RoutineTest, TheFirstStepRunsInsideStartCoroutineAndWaitForSecondsCountsGameSeconds) {
    EXPECT_TRUE(owner.StartCoroutine(WaitSeconds(steps, 0.25f)));
    EXPECT_THAT(steps, ElementsAre("begin"));

    // Two steps of 0.125 make exactly 0.25 in floating point, so the wait ends in the second tick
    // and not one later through rounding.
    engine.Tick(0.125f);
    EXPECT_THAT(steps, ElementsAre("begin"));
    engine.Tick(0.125f);
    EXPECT_THAT(steps, ElementsAre("begin", "end"));
    // A finished routine no longer counts as running.
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameNeverTheOneThatWaited) {
    // Starting inside Update puts the start and the routines' turn in the same frame, the case in
    // which a wait could wrongly end at once.
    owner.When("Update", [&] {
        owner.StartCoroutine(NoteTwoFrames(steps));
        // Removes the hook after one use; otherwise each later frame would start another routine
        // and add its own notes.
        owner.When("Update", {});
    });
    engine.Tick(kFrame);  // frame 1: started in Update, before the routines' turn
    EXPECT_THAT(steps, IsEmpty());
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    // Four ticks give two notes: the wait begun in frame 1 ends in frame 2, and the next one in
    // frame 3. Frame 4 finds nothing left to run.
    EXPECT_THAT(steps, ElementsAre("frame 2", "frame 3"));
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameItsConditionHoldsAndATrueOneDoesNotWait) {
    bool flag = false;
    owner.StartCoroutine(WaitFor(steps, flag));
    // Frames pass with the condition false, and the routine stays where it is.
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    EXPECT_THAT(steps, ElementsAre("begin"));
    flag = true;
    engine.Tick(kFrame);
    EXPECT_THAT(steps, ElementsAre("begin", "end"));

    steps.clear();
    // The flag is still true from above, so the routine runs through to its end inside
    // StartCoroutine, without a tick.
    owner.StartCoroutine(WaitFor(steps, flag));
    EXPECT_THAT(steps, ElementsAre("begin", "end"));
}

TEST_F(RoutineTest, ANestedRoutineRunsToItsEndInsideItsParent) {
    owner.StartCoroutine(Parent(steps));
    // The child's first step belongs to the parent's first step, so both have begun before any
    // tick.
    EXPECT_THAT(steps, ElementsAre("parent begin", "child begin"));

    // The child ends and the parent goes on within the same tick; returning to the parent costs no
    // extra frame.
    engine.Tick(kFrame);
    EXPECT_THAT(steps, ElementsAre("parent begin", "child begin", "child end", "parent end"));
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StartingARoutineOnAnInactiveObjectDoesNothing) {
    owner.gameObject().SetActive(false);
    // This routine notes a tick in its very first step, so an empty journal proves that it was not
    // even begun.
    RoutineHandle handle = owner.StartCoroutine(Forever(steps));

    EXPECT_FALSE(handle);
    EXPECT_THAT(steps, IsEmpty());
    EXPECT_EQ(Running(), 0u);
    // The refused routine is not kept for later: making the object active again does not start it.
    owner.gameObject().SetActive(true);
    engine.Tick(kFrame);
    EXPECT_THAT(steps, IsEmpty());
}

// One way of acting on a running routine, with the number of ticks still expected: 0 when it stops
// at once, 1 when it stops at the end of the frame, 3 when it is not stopped.
struct StopCase {
    const char* rule;
    std::function<void(Engine&, Probe&, RoutineHandle)> act;
    int ticksInThreeFrames;  // a routine that ticks once a frame
};

class RoutineStopTest : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStopTest, WhatStopsARoutineStopsItForGood) {
    RoutineHandle handle = owner.StartCoroutine(Forever(steps));
    // Drops the tick noted inside StartCoroutine, so the size of the journal is the number of
    // frames in which the routine ran.
    steps.clear();

    GetParam().act(engine, owner, handle);
    engine.Run(3);

    EXPECT_EQ(static_cast<int>(steps.size()), GetParam().ticksInThreeFrames);
    // A routine that ticked in all three frames must still be running, and one that was stopped
    // must be gone from the scheduler, not merely silent.
    EXPECT_EQ(Running(), GetParam().ticksInThreeFrames == 3 ? 1u : 0u);
}

// The function at the end turns each rule into a test name. GoogleTest wants such names unique and
// without spaces or punctuation, which is why the rules are written as single words.
INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineStopTest,
    ::testing::Values(StopCase{"DeactivatingItsObjectEvenIfReactivatedAtOnce",
                               [](Engine&, Probe& p, RoutineHandle) {
                                   // Off and on again before the next tick: by then the object
                                   // looks active as before, so the routine has to be stopped at
                                   // the deactivation itself.
                                   p.gameObject().SetActive(false);
                                   p.gameObject().SetActive(true);
                               },
                               0},
                      StopCase{"DeactivatingItsObjectWhileTheBehaviourIsDisabled",
                               [](Engine&, Probe& p, RoutineHandle) {
                                   // The behaviour is already disabled when its object goes
                                   // inactive, so the stop can't hang on the behaviour changing
                                   // from enabled to disabled.
                                   p.SetEnabled(false);
                                   p.gameObject().SetActive(false);
                                   p.gameObject().SetActive(true);
                                   p.SetEnabled(true);
                               },
                               0},
                      StopCase{"DeactivatingAParentOfItsObject",
                               [](Engine& e, Probe& p, RoutineHandle) {
                                   // The object gets its parent while the routine is running. Its
                                   // own switch stays on, and just the parent's goes off and on.
                                   GameObject& parent = e.CreateObject("Parent");
                                   p.gameObject().SetParent(&parent);
                                   parent.SetActive(false);
                                   parent.SetActive(true);
                               },
                               0},
                      StopCase{"StopCoroutine",
                               [](Engine&, Probe& p, RoutineHandle h) { p.StopCoroutine(h); }, 0},
                      StopCase{"StopAllCoroutines",
                               [](Engine&, Probe& p, RoutineHandle) { p.StopAllCoroutines(); }, 0},
                      // Destruction waits for the end of the frame: one more tick in that frame.
                      StopCase{
                          "DestroyingItsObject",
                          [](Engine& e, Probe& p, RoutineHandle) { e.Destroy(p.gameObject()); }, 1},
                      StopCase{"DestroyingTheBehaviour",
                               [](Engine& e, Probe& p, RoutineHandle) { e.Destroy(p); }, 1},
                      StopCase{"NotDisablingTheBehaviourAlone",
                               [](Engine&, Probe& p, RoutineHandle) { p.SetEnabled(false); }, 3}),
    [](const auto& info) { return std::string(info.param.rule); });

struct SelfCase {
    const char* rule;
    std::function<void(Engine&, GameObject&)> act;
};

TEST_F(RoutineTest, ARoutineThatTakesItsOwnObjectAwayStopsAtItsNextWait) {
    const SelfCase cases[] = {
        {"deactivates it", [](Engine&, GameObject& o) { o.SetActive(false); }},
        {"destroys it", [](Engine& e, GameObject& o) { e.Destroy(o); }},
    };
    for (const SelfCase& c : cases) {
        SCOPED_TRACE(c.rule);
        steps.clear();
        Probe& probe = MakeProbe("Self");
        GameObject& object = probe.gameObject();
        // The inner function holds the row and the object by reference; both are still valid when
        // it is called, during the first frame below.
        probe.StartCoroutine(ActThenWait(steps, [&] { c.act(engine, object); }));

        engine.Run(3);

        // The step in progress is not cut off: it carries on after the action up to its next wait,
        // and it is not resumed from there.
        EXPECT_THAT(steps, ElementsAre("acts", "goes on to its wait"));
        EXPECT_EQ(CountOf("Self.OnDisable"), 1);
        EXPECT_EQ(Running(), 0u);
        // Separates the rows: a deactivated object can still be found, while a destroyed one is
        // gone and its reference must not be touched.
        if (engine.FindIncludingInactive("Self")) {
            // Being active again must not revive the routine that stopped.
            object.SetActive(true);
            engine.Run(2);
            EXPECT_THAT(steps, ElementsAre("acts", "goes on to its wait"));
            engine.Destroy(object);
            engine.Tick(kFrame);
        }
        Take();
    }
}

Routine ThrowsAtOnce(bool doThrow) {
    // The co_return below makes this function a coroutine, so the throw happens inside the
    // routine's first step and not in the plain call that creates it.
    if (doThrow) throw std::runtime_error("boom");
    co_return;
}

Routine ThrowsAfterAWait() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

// The exception rises in the child and has to pass through this co_await to end the parent as
// well.
Routine ThrowsInAChild() { co_await ThrowsAfterAWait(); }

Routine ThrowsInItsCondition() {
    // The first check (at the co_await) passes; the scheduler's check in the next frame throws.
    co_await WaitUntil{[checks = 0]() mutable {
        // The counter lives in the condition itself: check 1 returns false, so the routine waits,
        // and check 2 throws outside the routine's own code.
        if (++checks > 1) throw std::runtime_error("boom");
        return false;
    }};
}

// Holds a function that makes the routine, so nothing is created before the row's log capture is
// in place.
struct ThrowCase {
    const char* rule;
    std::function<Routine()> make;
};

TEST_F(RoutineTest, AThrowInARoutineIsLoggedEndsThatRoutineAndTheFrameGoesOn) {
    const ThrowCase cases[] = {
        {"in its first step", [] { return ThrowsAtOnce(true); }},
        {"after a wait", [] { return ThrowsAfterAWait(); }},
        {"in a nested routine", [] { return ThrowsInAChild(); }},
        {"in a wait condition", [] { return ThrowsInItsCondition(); }},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.rule);
        Probe& other = MakeProbe("Other");
        // A healthy routine on another object runs beside the failing one, to show that the
        // failure stays with its own routine.
        other.StartCoroutine(Forever(steps));
        Take();
        steps.clear();
        LogCapture log;

        // The first row throws during this call, the others during the frames below; neither place
        // may let the exception out.
        EXPECT_NO_THROW(owner.StartCoroutine(c.make()));
        EXPECT_NO_THROW(engine.Run(2));

        EXPECT_EQ(log.Count(LogLevel::Exception), 1);
        // The log has to name the object that owns the routine as well as the text of the
        // exception.
        EXPECT_TRUE(log.Contains("\"Owner\"")) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains("boom")) << ::testing::PrintToString(log.Lines());
        // Both frames reached their last phase for the owner, so the failure cut neither of them
        // short.
        EXPECT_EQ(CountOf("Owner.LateUpdate"), 2);
        EXPECT_EQ(steps.size(), 2u);  // the other routine went on ticking
        // The one left is the healthy routine; the failed one has been removed.
        EXPECT_EQ(Running(), 1u);
        // Ends the endless routine too, so the next row again starts with none running.
        engine.Destroy(other.gameObject());
        engine.Tick(kFrame);
    }
}

}  // namespace
}  // namespace lh::test
