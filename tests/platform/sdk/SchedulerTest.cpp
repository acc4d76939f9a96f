// The machinery under every simulator: the two schedulers, the callback gate and the SDK
// event type.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "SimTestSupport.hpp"
#include "platform/sdk/Event.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"
#include "platform/sdk/sim/RealTimeScheduler.hpp"

namespace lh::sdk::sim {
namespace {

using test::EventLog;
using test::WaitUntil;

// Checks the timing and threading rules that the simulators rest on. ManualScheduler holds
// callbacks until a test releases them on its own thread, while RealTimeScheduler runs them on a
// thread it owns, with simulated seconds scaled to real ones. CallbackGate lets a shutdown wait
// for a running callback and turn away later ones, and Event calls its handlers in subscription
// order. EventLog records the name and thread of each call, so order and thread can be checked
// afterwards.
TEST(ManualSchedulerTest, NothingRunsUntilReleasedThenByDueTimeAndPostingOrder) {
    ManualScheduler scheduler;
    EventLog log;
    scheduler.Post(
        2.0, [&] { log.Add("late"); }, "late");
    scheduler.Post(
        1.0, [&] { log.Add("first"); }, "first");
    scheduler.Post(
        1.0, [&] { log.Add("second"); }, "second");
    EXPECT_TRUE(log.Events().empty());
    ASSERT_EQ(scheduler.PendingCount(), 3u);
    // Pending callbacks are listed by due time: "late" was posted first but is not at the front.
    EXPECT_EQ(scheduler.PendingCallbacks().front().description, "first");

    ASSERT_TRUE(scheduler.ReleaseNext());
    EXPECT_DOUBLE_EQ(scheduler.Now(), 1.0)
        << "releasing moves the clock to the callback's due time";
    // "second" was already due at 1.0, so this window from 1.0 to 1.5 runs it alone; "late" waits
    // for 2.0.
    EXPECT_EQ(scheduler.RunFor(0.5), 1u);
    EXPECT_DOUBLE_EQ(scheduler.Now(), 1.5);
    EXPECT_EQ(scheduler.RunFor(10), 1u);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"first", "second", "late"}));
}

TEST(ManualSchedulerTest, ReleasesOutOfOrderOnTheReleasingThreadAndRunsChainsWithinOneRun) {
    ManualScheduler scheduler;
    EventLog log;
    scheduler.Post(
        1.0, [&] { log.Add("a"); }, "load a");
    scheduler.Post(
        2.0, [&] { log.Add("b"); }, "load b");
    std::thread releaser([&] { EXPECT_TRUE(scheduler.ReleaseFirstMatching("load b")); });
    const auto releaserId = releaser.get_id();
    releaser.join();
    EXPECT_EQ(log.Events(), std::vector<std::string>{"b"});
    EXPECT_EQ(log.Threads().front(), releaserId);
    EXPECT_DOUBLE_EQ(scheduler.Now(), 0.0) << "an out-of-order release leaves the clock";

    // A callback that posts another within the run's window sees it run in the same RunFor.
    scheduler.Post(
        0.5,
        [&] {
            scheduler.Post(
                0.25, [&] { log.Add("chained"); }, "chained");
        },
        "chain");
    // The window runs from 0 to 1.0 with its end included. "chain" runs at 0.5 and posts "chained"
    // for 0.75, then "a" runs at 1.0. That is three callbacks, though "chain" logs nothing.
    EXPECT_EQ(scheduler.RunFor(1.0), 3u);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"b", "chained", "a"}));
}

TEST(ManualSchedulerTest, AnEndlessChainIsReportedNotRunForever) {
    ManualScheduler scheduler;
    // With no delay each repost is due at once, so the clock never gets past the window's end.
    // RunFor has to give up with an exception, or the test would hang.
    std::function<void()> again = [&] { scheduler.Post(0, again, "again"); };
    scheduler.Post(0, again, "again");
    EXPECT_THROW(scheduler.RunFor(1), std::logic_error);
}

TEST(RealTimeSchedulerTest, RunsOnItsOwnThreadInDueOrderNeverEarly) {
    RealTimeScheduler scheduler(0.01);  // a simulated second lasts 10 ms
    EventLog log;
    const auto start = std::chrono::steady_clock::now();
    // Written on the scheduler's thread and read on the test's, hence atomic. It is set before
    // "first" is logged, so it is ready once all three events are seen.
    std::atomic<double> firstAt{0};
    scheduler.Post(
        3.0, [&] { log.Add("third"); }, "third");
    scheduler.Post(
        1.0,
        [&] {
            firstAt =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            log.Add("first");
        },
        "first");
    scheduler.Post(
        2.0, [&] { log.Add("second"); }, "second");
    ASSERT_TRUE(WaitUntil([&] { return log.Events().size() == 3; }));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"first", "second", "third"}));
    // The start is taken before the post, so the measured time includes the whole delay; the bound
    // leaves 0.1 ms for rounding.
    EXPECT_GE(firstAt.load(), 0.0099) << "one simulated second at scale 0.01 is at least 10 ms";
    for (auto id : log.Threads()) {
        EXPECT_EQ(id, scheduler.ThreadId());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(RealTimeSchedulerTest, ShutdownDropsWaitingCallbacksAndPostsAfterItAreIgnored) {
    std::atomic<int> ran{0};
    {
        RealTimeScheduler scheduler(1.0);
        scheduler.Post(
            60, [&] { ++ran; }, "far away");
        scheduler.Shutdown();
        scheduler.Post(
            0, [&] { ++ran; }, "after shutdown");
    }
    // Read after the scheduler is destroyed, so no callback can still be on its way.
    EXPECT_EQ(ran.load(), 0);
}

TEST(CallbackGateTest, CloseWaitsForARunningCallbackAndRefusesLaterOnes) {
    auto gate = std::make_shared<CallbackGate>();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::thread worker(CallbackGate::Guard(gate, [&] {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
    }));
    // Close must meet a callback that is already inside the gate, so the test waits for it to
    // enter.
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    // Close blocks until the callback ends, and this thread is the one that lets it end. Calling
    // Close here directly would deadlock.
    std::thread closer([&] { gate->Close(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished.load());
    release = true;
    closer.join();  // returns only once the running callback is done
    // The worker is not joined yet, so it is Close that guarantees the callback has finished.
    EXPECT_TRUE(finished.load());
    worker.join();

    bool ranAfterClose = false;
    CallbackGate::Guard(gate, [&] { ranAfterClose = true; })();
    EXPECT_FALSE(ranAfterClose);
}

TEST(SdkEventTest, HandlersRunInOrderAndMayUnsubscribeThemselvesWhileRaised) {
    Event<int> event;
    std::vector<std::string> calls;
    // Captured by reference, because the token exists only once Subscribe returns, after the
    // handler is built.
    Event<int>::Token selfRemoving = 0;
    event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    selfRemoving = event.Subscribe([&](int v) {
        calls.push_back("b" + std::to_string(v));
        event.Unsubscribe(selfRemoving);
    });
    const auto removed = event.Subscribe([&](int) { calls.push_back("never"); });
    event.Unsubscribe(removed);
    event.Raise(1);
    event.Raise(2);
    // The first raise calls a, then b, which removes itself without disturbing the round; the
    // second reaches only a.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(event.HandlerCount(), 1u);
}

}  // namespace
}  // namespace lh::sdk::sim
