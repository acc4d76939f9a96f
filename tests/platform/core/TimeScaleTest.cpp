// The time scale: game time, fixed steps, routine waits and delayed calls follow it; Update
// runs whatever it is; real time ignores it.

#include <vector>

#include "CoreFixture.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"

namespace lh::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatEq;

// Two frames add up to exactly 0.25, so a 0.25 s wait falls due on a known frame and not one later
// through rounding.
constexpr float kFrameTick = 0.125f;  // seconds; exact in binary
constexpr int kFrames = 8;

Routine WaitGame(Journal& steps, float seconds) {
    co_await WaitForSeconds{seconds};
    steps.push_back("woke");
}

// "begin" is noted before the wait, so a test can tell a routine that is waiting from one that
// never started.
Routine WaitReal(Journal& steps, float seconds) {
    steps.push_back("begin");
    co_await WaitForSecondsRealtime{seconds};
    steps.push_back("end");
}

struct ScaleCase {
    float scale;
    int fixedStepsInFirstFrame;  // floor(0.125 * scale / 0.02)
    // At scale 0.5 a frame is 0.0625 s of game time, so 0.25 s is reached in frame 4; at scale 2
    // one frame is enough.
    int dueFrame;                // first frame whose game time reaches 0.25 s; 0: never
};

class TimeScaleTest : public CoreTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimeScaleTest, GameTimeStepsWaitsAndDelayedCallsFollowTheScaleWhileUpdateAlwaysRuns) {
    const ScaleCase& c = GetParam();
    Time::SetTimeScale(c.scale);
    Probe& a = MakeProbe("A");
    std::vector<float> deltas;
    int fixedSteps = 0;
    // Both stay 0 when nothing fires, which is what a dueFrame of 0 expects of the frozen case.
    int pingFrame = 0, wokeFrame = 0;
    Journal steps;
    a.When("Update", [&] { deltas.push_back(Time::deltaTime()); });
    // Only the first frame's steps count, so the expected number follows from one frame's length:
    // at scale 0.5, 0.0625 / 0.02 = 3.125 gives 3.
    a.When("FixedUpdate", [&] { fixedSteps += Time::frameCount() == 1 ? 1 : 0; });
    a.When("Ping", [&] { pingFrame = static_cast<int>(Time::frameCount()); });
    a.Invoke("Ping", 0.25f);
    a.StartCoroutine(WaitGame(steps, 0.25f));

    for (int frame = 1; frame <= kFrames; ++frame) {
        engine.Tick(kFrameTick);
        if (!steps.empty() && wokeFrame == 0) wokeFrame = frame;
    }

    EXPECT_EQ(fixedSteps, c.fixedStepsInFirstFrame);
    EXPECT_EQ(pingFrame, c.dueFrame);
    EXPECT_EQ(wokeFrame, c.dueFrame);
    // Each below also passes on an empty list, so this count is what proves that Update ran in the
    // frozen case too.
    EXPECT_EQ(static_cast<int>(deltas.size()), kFrames);
    EXPECT_THAT(deltas, Each(FloatEq(kFrameTick * c.scale)));
    EXPECT_FLOAT_EQ(Time::time(), kFrames * kFrameTick * c.scale);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), kFrameTick);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 6, 2}, ScaleCase{0.5f, 3, 4},
                                           ScaleCase{2.0f, 12, 1}, ScaleCase{0.0f, 0, 0}),
                         [](const auto& info) {
                             // Test names may not hold a decimal point, so 0.5 becomes
                             // "Scale50Percent".
                             return "Scale" +
                                    std::to_string(static_cast<int>(info.param.scale * 100)) +
                                    "Percent";
                         });

using TimeScaleRulesTest = CoreTest;

TEST_F(TimeScaleRulesTest, AFrozenGameResumesItsWaitsWhereTheyStood) {
    Probe& a = MakeProbe("A");
    Journal steps;
    a.Invoke("Ping", 0.25f);
    a.StartCoroutine(WaitGame(steps, 0.25f));
    engine.Tick(kFrameTick);  // 0.125 s of the 0.25 s gone

    Time::SetTimeScale(0);
    // These 20 frames last 2.5 s unscaled, ten times the wait, so any leak of real time into it
    // would show.
    engine.Run(20, kFrameTick);
    EXPECT_EQ(CountOf("A.Ping"), 0);
    EXPECT_TRUE(steps.empty());

    Time::SetTimeScale(1);
    engine.Tick(kFrameTick);
    EXPECT_EQ(CountOf("A.Ping"), 1);
    EXPECT_THAT(steps, ElementsAre("woke"));
}

TEST_F(TimeScaleRulesTest, WaitForSecondsRealtimeCountsRealSecondsEvenWhenFrozen) {
    double now = 0;
    // The clock is moved by hand and apart from the ticks. The two ticks below add up to only 0.25
    // s, so the 0.5 s wait can end on time only if it reads this clock, counting from the
    // StartCoroutine call at 0.
    engine.SetRealClock([&now] { return now; });
    Probe& a = MakeProbe("A");
    Journal steps;
    Time::SetTimeScale(0);
    a.StartCoroutine(WaitReal(steps, 0.5f));

    now = 0.25;
    engine.Tick(kFrameTick);
    EXPECT_THAT(steps, ElementsAre("begin"));
    now = 0.5;
    engine.Tick(kFrameTick);
    EXPECT_THAT(steps, ElementsAre("begin", "end"));
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.5);
}

TEST_F(TimeScaleRulesTest, ANegativeTimeScaleIsRefusedWithAnError) {
    // A value other than the usual 1 shows that the refused call keeps the old scale and does not
    // reset it.
    Time::SetTimeScale(0.5f);
    LogCapture log;
    Time::SetTimeScale(-1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

}  // namespace
}  // namespace lh::test
