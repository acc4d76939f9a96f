// The order of one frame, and how frames turn into fixed physics steps.

#include <utility>

#include "CoreFixture.hpp"
#include "platform/core/Time.hpp"

namespace lh::test {
namespace {

using ::testing::ElementsAre;

// The entry is taken by value because it must live in the coroutine across the wait. The journal
// is only referred to, so it has to outlive the routine.
Routine NoteAfterNextFrame(Journal& journal, std::string entry) {
    co_await NextFrame{};
    journal.push_back(std::move(entry));
}

class FrameOrderTest : public CoreTest {
protected:
    // The hooks write into the same journal as the probes, so one list shows how phases and
    // callbacks interleave.
    void RecordPhases() {
        const std::pair<FramePhase, const char*> phases[] = {
            {FramePhase::Input, "Input"},   {FramePhase::PhysicsStep, "PhysicsStep"},
            {FramePhase::Timers, "Timers"}, {FramePhase::EndOfFrame, "EndOfFrame"},
            {FramePhase::Draw, "Draw"},
        };
        for (auto [phase, name] : phases)
            engine.AddPhaseHook(phase,
                                [this, name = std::string(name)] { journal.push_back(name); });
    }
};

TEST_F(FrameOrderTest, OneFrameRunsEveryPhaseInOrderAndEndsWithRemovalsAndTheSceneLoad) {
    // Each builder fills its scene and returns an error text; empty means it succeeded.
    engine.SetBuildList({
        {"First",
         [this](Engine&) {
             MakeProbe("A");
             MakeProbe("B");
             return std::string();
         }},
        {"Next",
         [this](Engine&) {
             MakeProbe("N");
             return std::string();
         }},
    });
    // Loads at once, outside any frame, so both probes can be looked up on the next lines.
    ASSERT_TRUE(engine.LoadSceneNow("First"));
    Probe& a = *engine.Find("A")->GetComponent<Probe>();
    Probe& b = *engine.Find("B")->GetComponent<Probe>();
    RecordPhases();
    a.StartCoroutine(NoteAfterNextFrame(journal, "A.Routine"));
    a.Invoke("Ping", 0);
    // Both requests are made in the middle of the frame, yet B still gets its Update and
    // LateUpdate: neither the removal nor the load takes effect before the late updates are done.
    a.When("Update", [&] {
        engine.Destroy(b.gameObject());
        engine.LoadScene("Next");
    });
    // Drops the Awake and OnEnable entries of the setup; Start is still to come, as it waits for
    // the first frame.
    Take();

    engine.Tick(0.05f);  // two whole fixed steps of 0.02 s

    // B leaves first, by its own removal, and A leaves with the old scene. N wakes within the same
    // frame but has no Start yet, and the EndOfFrame and Draw hooks run after the new scene is in
    // place.
    EXPECT_THAT(Take(), ElementsAre("Input", "A.Start", "B.Start",                    //
                                    "A.FixedUpdate", "B.FixedUpdate", "PhysicsStep",  //
                                    "A.FixedUpdate", "B.FixedUpdate", "PhysicsStep",  //
                                    "A.Update", "B.Update",                           //
                                    "A.Ping", "A.Routine", "Timers",                  //
                                    "A.LateUpdate", "B.LateUpdate",                   //
                                    "B.OnDisable", "B.OnDestroy",                     //
                                    "A.OnDisable", "A.OnDestroy", "N.Awake", "N.OnEnable",
                                    "EndOfFrame", "Draw"));
}

// The two lists run in parallel, one entry per frame.
struct StepCase {
    const char* rule;
    std::vector<float> frames;  // unscaled frame durations, seconds
    std::vector<int> steps;     // whole 0.02 s steps due in each frame
};

TEST_F(FrameOrderTest, FixedStepsRunForEveryWholeStepDueAndCarryTheRest) {
    constexpr float kHeadless = 1.0f / 60;
    // The 1/60 s frames add up to about 0.017, 0.033, 0.05, 0.067, 0.083 and 0.1 s, which hold 0,
    // 1, 2, 3, 4 and 5 whole steps. The last sum sits right on a multiple of 0.02, where a
    // rounding error could lose a step. The clamped 1/3 s holds 16.67 steps, so 16 run.
    const StepCase cases[] = {
        {"a 0.05 s frame makes two steps and carries 0.01 s", {0.05f, 0.01f}, {2, 1}},
        {"short frames add up to a step", {0.01f, 0.01f, 0.01f}, {0, 1, 0}},
        {"headless 1/60 s frames step at 0.02, 0.04 ... 0.10 s",
         {kHeadless, kHeadless, kHeadless, kHeadless, kHeadless, kHeadless},
         {0, 1, 1, 1, 1, 1}},
        {"0.02 s frames make one step each", {kFrame, kFrame, kFrame}, {1, 1, 1}},
        {"a 1 s frame is clamped to 1/3 s", {1.0f}, {16}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.rule);
        Journal own;  // before the engine: its teardown still writes here
        // A new engine for each case, so time carried over from one case cannot add a step to the
        // next.
        Engine fresh;
        int physicsSteps = 0;
        int fixedUpdates = 0;
        fresh.AddPhaseHook(FramePhase::PhysicsStep, [&] { ++physicsSteps; });
        Probe& probe = fresh.CreateObject("P").AddComponent<Probe>(own, "P");
        probe.When("FixedUpdate", [&] { ++fixedUpdates; });
        std::vector<int> steps;
        for (float frame : c.frames) {
            // Counted anew for each frame, while fixedUpdates keeps adding up over the case.
            physicsSteps = 0;
            fresh.Tick(frame);
            steps.push_back(physicsSteps);
        }
        EXPECT_EQ(steps, c.steps);
        int total = 0;
        for (int s : c.steps) total += s;
        // The behaviour must be called exactly as often as physics steps.
        EXPECT_EQ(fixedUpdates, total);
    }
}

TEST_F(FrameOrderTest, FixedUpdateReadsTheStepAsItsTimeAndDuration) {
    Probe& p = MakeProbe("P");
    std::vector<std::pair<float, float>> fixed, update;  // (time, deltaTime)
    // The same static calls answer differently by phase: inside a fixed step they give the step's
    // time and length, inside Update those of the frame. The 0.01 s left over shows only in
    // Update.
    p.When("FixedUpdate", [&] { fixed.emplace_back(Time::time(), Time::deltaTime()); });
    p.When("Update", [&] { update.emplace_back(Time::time(), Time::deltaTime()); });

    engine.Tick(0.05f);

    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_NEAR(fixed[0].first, 0.02f, 1e-6);
    EXPECT_NEAR(fixed[1].first, 0.04f, 1e-6);
    EXPECT_FLOAT_EQ(fixed[0].second, 0.02f);
    EXPECT_FLOAT_EQ(fixed[1].second, 0.02f);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_NEAR(update[0].first, 0.05f, 1e-6);
    EXPECT_FLOAT_EQ(update[0].second, 0.05f);
}

TEST_F(FrameOrderTest, HooksOfOnePhaseRunByOrderAndARemovedHookRunsNoMore) {
    // Added in the order late, gone, early, so running hooks in order of addition would put "late"
    // first. The lower number runs first.
    engine.AddPhaseHook(
        FramePhase::Timers, [this] { journal.push_back("late"); }, 10);
    int removed = engine.AddPhaseHook(FramePhase::Timers, [this] { journal.push_back("gone"); });
    engine.AddPhaseHook(
        FramePhase::Timers, [this] { journal.push_back("early"); }, -10);
    engine.RemovePhaseHook(removed);

    engine.Tick(kFrame);

    EXPECT_THAT(Take(), ElementsAre("early", "late"));
}

}  // namespace
}  // namespace lh::test
