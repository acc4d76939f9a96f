// The dispatcher under load: eight SDK-like threads enqueue a hundred thousand actions each
// while the main thread keeps ticking frames. Meant for the ThreadSanitizer build as well; the
// count per thread can be lowered with LEDGEHOP_DISPATCHER_STRESS_ACTIONS.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Engine.hpp"

namespace lh {
namespace {

constexpr int kThreads = 8;
constexpr int kDefaultActionsPerThread = 100000;
// Real seconds after which a stuck drain fails the test instead of hanging it.
constexpr auto kGiveUpAfter = std::chrono::seconds(120);

int ActionsPerThread() {
    if (const char* text = std::getenv("LEDGEHOP_DISPATCHER_STRESS_ACTIONS")) {
        const int count = std::atoi(text);
        if (count > 0) return count;
    }
    return kDefaultActionsPerThread;
}

// Touched only by the actions, which must all run on the main thread: were one to run anywhere
// else, ThreadSanitizer would report the race on these counters.
struct Tally {
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> nextOf = std::vector<int>(kThreads, 0);
    long long ran = 0;
    long long outOfOrder = 0;
    long long offMainThread = 0;
};

TEST(ThreadDispatcherStressTest, EightThreadsOfActionsRunOnceEachInOrderOnTheMainThread) {
    const int perThread = ActionsPerThread();
    const long long total = static_cast<long long>(kThreads) * perThread;
    Engine engine;
    engine.NewScene("Stress");
    ThreadDispatcher::Initialize();
    engine.Tick(1.0f / 60.0f);

    Tally tally;
    std::latch start(kThreads + 1);
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < perThread; ++i) {
                ThreadDispatcher::Enqueue([&tally, t, i] {
                    if (std::this_thread::get_id() != tally.mainThread) ++tally.offMainThread;
                    if (tally.nextOf[t] != i) ++tally.outOfOrder;
                    tally.nextOf[t] = i + 1;
                    ++tally.ran;
                });
            }
            ++producersDone;
        });
    }

    start.arrive_and_wait();
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    int frames = 0;
    int framesWhileProducing = 0;
    while ((producersDone.load() < kThreads || tally.ran < total) &&
           std::chrono::steady_clock::now() < giveUp) {
        const bool producing = producersDone.load() < kThreads;
        engine.Tick(1.0f / 60.0f);
        ++frames;
        framesWhileProducing += producing;
    }
    for (auto& producer : producers) producer.join();

    EXPECT_EQ(tally.ran, total);
    EXPECT_EQ(tally.outOfOrder, 0);
    EXPECT_EQ(tally.offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(tally.nextOf[t], perThread) << "thread " << t;
    EXPECT_TRUE(ThreadDispatcher::adEventsQueueEmpty());
    RecordProperty("frames", frames);
    RecordProperty("framesWhileProducing", framesWhileProducing);
    std::printf("%lld actions in %d frames, %d of them while the producers ran\n", total, frames,
                framesWhileProducing);
}

}  // namespace
}  // namespace lh
