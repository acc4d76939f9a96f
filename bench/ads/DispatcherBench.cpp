// Cost of the main-thread queue: a late tick with nothing waiting, an Enqueue on the main
// thread, and Enqueue from several SDK-like threads at once while the main thread drains.

#include <benchmark/benchmark.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Engine.hpp"

namespace {

// A started dispatcher in a fresh engine.
struct DispatcherWorld {
    DispatcherWorld() {
        engine.NewScene("Bench");
        lh::ThreadDispatcher::Initialize();
        engine.Tick(1.0f / 60.0f);
        dispatcher = engine.FindObjectOfType<lh::ThreadDispatcher>(true);
    }
    lh::Engine engine;
    lh::ThreadDispatcher* dispatcher = nullptr;
};

// The late tick of the dispatcher with an empty queue: what every frame pays.
void IdleDrain(benchmark::State& state) {
    DispatcherWorld world;
    for (auto _ : state) world.dispatcher->LateUpdate();
}

// Enqueue on the main thread, drained every 1,000 actions (the drain is in the figure).
void EnqueueOnMainThread(benchmark::State& state) {
    DispatcherWorld world;
    long long ran = 0;
    int waiting = 0;
    for (auto _ : state) {
        lh::ThreadDispatcher::Enqueue([&ran] { ++ran; });
        if (++waiting == 1000) {
            world.dispatcher->LateUpdate();
            waiting = 0;
        }
    }
    world.dispatcher->LateUpdate();
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations());
}

// `range(0)` producer threads enqueue 20,000 actions each while the main thread drains; the
// figure is the time per action from the first Enqueue to the last action run.
void ContendedEnqueue(benchmark::State& state) {
    constexpr int kPerThread = 20000;
    const int producers = static_cast<int>(state.range(0));
    DispatcherWorld world;
    long long ran = 0;
    for (auto _ : state) {
        const long long target = ran + static_cast<long long>(producers) * kPerThread;
        std::latch start(producers + 1);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int i = 0; i < kPerThread; ++i)
                    lh::ThreadDispatcher::Enqueue([&ran] { ++ran; });
            });
        }
        start.arrive_and_wait();
        while (ran < target) world.dispatcher->LateUpdate();
        for (auto& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * producers * kPerThread);
}

}  // namespace

BENCHMARK(IdleDrain);
BENCHMARK(EnqueueOnMainThread);
BENCHMARK(ContendedEnqueue)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
