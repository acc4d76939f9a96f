// Delayed calls by name: after their delay in game seconds, whatever the object's activity,
// never after the behaviour is gone.

#include <functional>

#include "CoreFixture.hpp"
#include "platform/core/DelayedCalls.hpp"
#include "platform/core/Time.hpp"

namespace lh::test {
namespace {

using ::testing::ElementsAre;

constexpr float kTick = 0.125f;  // seconds; exact in binary, so delays land on frames

class DelayedCallTest : public CoreTest {
protected:
    // The fixture's base has already built the engine and registered Probe. Take drops what
    // creating the probe wrote, so tests start from an empty journal.
    DelayedCallTest() : a(MakeProbe("A")) { Take(); }
    Probe& a;
};

TEST_F(DelayedCallTest, InvokeCallsTheNamedMethodOnceAfterItsDelayInGameSeconds) {
    a.Invoke("Ping", 0.25f);
    EXPECT_TRUE(a.IsInvoking("Ping"));

    // 0.25 s is two ticks of 0.125 s: nothing is due after the first, and the second reaches the
    // delay exactly.
    engine.Tick(kTick);
    EXPECT_EQ(CountOf("A.Ping"), 0);
    engine.Tick(kTick);
    EXPECT_EQ(CountOf("A.Ping"), 1);
    EXPECT_FALSE(a.IsInvoking("Ping"));

    engine.Run(4, kTick);
    EXPECT_EQ(CountOf("A.Ping"), 1);
}

TEST_F(DelayedCallTest, InvokeRepeatingCallsAfterTheDelayThenEveryRepeatUntilCancelled) {
    std::vector<std::uint64_t> frames;
    a.When("Ping", [&] { frames.push_back(Time::frameCount()); });
    a.InvokeRepeating("Ping", 0.25f, 0.5f);

    engine.Run(10, kTick);  // up to 1.25 s: calls at 0.25, 0.75 and 1.25 s
    // In ticks, the first delay is 0.25 / 0.125 = 2 and each repeat is 0.5 / 0.125 = 4, giving
    // frames 2, 6 and 10.
    EXPECT_THAT(frames, ElementsAre(2u, 6u, 10u));

    a.CancelInvoke("Ping");
    EXPECT_FALSE(a.IsInvoking("Ping"));
    // Uncancelled, these eight frames would bring two more calls, in frames 14 and 18.
    engine.Run(8, kTick);
    EXPECT_EQ(frames.size(), 3u);
}

// One thing done to the probe or its surroundings while a call is pending, and how many pings
// still arrive.
struct Survival {
    const char* rule;
    std::function<void(Engine&, Probe&)> act;
    int pings;
};

class DelayedCallSurvivalTest : public DelayedCallTest,
                                public ::testing::WithParamInterface<Survival> {};

TEST_P(DelayedCallSurvivalTest, ADelayedCallOutlivesInactivityButNotItsBehaviour) {
    a.Invoke("Ping", 0.25f);
    // Acts before any frame has run, so the call is still pending. The probe may be destroyed
    // afterwards, so the count is read from the journal and not from the probe.
    GetParam().act(engine, a);
    engine.Run(4, kTick);
    EXPECT_EQ(CountOf("A.Ping"), GetParam().pings);
}

// The rule texts become test names, so they may hold only letters, digits and underscores, and
// each must be unique.
INSTANTIATE_TEST_SUITE_P(
    DelayedCalls, DelayedCallSurvivalTest,
    ::testing::Values(
        Survival{"FiresOnAnInactiveObject",
                 [](Engine&, Probe& p) { p.gameObject().SetActive(false); }, 1},
        Survival{"FiresUnderAnInactiveParent",
                 [](Engine& e, Probe& p) {
                     GameObject& parent = e.CreateObject("Parent");
                     // The object's own active flag stays untouched; it goes inactive only through
                     // its parent.
                     p.gameObject().SetParent(&parent);
                     parent.SetActive(false);
                 },
                 1},
        Survival{"FiresOnADisabledBehaviour", [](Engine&, Probe& p) { p.SetEnabled(false); }, 1},
        Survival{"KeptWhenAnotherNameIsCancelled",
                 [](Engine&, Probe& p) { p.CancelInvoke("Pong"); }, 1},
        Survival{"DroppedWhenItsObjectIsDestroyed",
                 [](Engine& e, Probe& p) { e.Destroy(p.gameObject()); }, 0},
        Survival{"DroppedWhenTheBehaviourIsDestroyed", [](Engine& e, Probe& p) { e.Destroy(p); },
                 0},
        Survival{"DroppedWhenItsSceneIsReplaced", [](Engine& e, Probe&) { e.NewScene("Other"); },
                 0},
        Survival{"DroppedByCancelInvokeOfItsName",
                 [](Engine&, Probe& p) { p.CancelInvoke("Ping"); }, 0},
        Survival{"DroppedByCancelInvokeOfAll", [](Engine&, Probe& p) { p.CancelInvoke(); }, 0}),
    [](const auto& info) { return std::string(info.param.rule); });

TEST_F(DelayedCallTest, DelayedCallsAddedByADelayedCallWaitForALaterPass) {
    // Each ping asks for another with no delay. If the running pass also took new calls, the first
    // tick would never end.
    a.When("Ping", [&] { a.Invoke("Ping", 0); });
    a.Invoke("Ping", 0);
    engine.Tick(kTick);
    EXPECT_EQ(CountOf("A.Ping"), 1);
    engine.Tick(kTick);
    EXPECT_EQ(CountOf("A.Ping"), 2);
    // An empty action breaks the chain; the call queued by the second ping is still pending here.
    a.When("Ping", {});
}

}  // namespace
}  // namespace lh::test
