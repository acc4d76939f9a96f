// Cost of the frame itself: 10,000 live behaviours that do nothing, and the same with every
// behaviour overriding Update, FixedUpdate and LateUpdate with an empty body.

#include <benchmark/benchmark.h>

#include "platform/core/Engine.hpp"

namespace {

class Idle : public lh::Behaviour {};

class Ticking : public lh::Behaviour {
public:
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    void FixedUpdate() override { benchmark::DoNotOptimize(++ticks); }
    void LateUpdate() override { benchmark::DoNotOptimize(++ticks); }
    int ticks = 0;
};

template <class B>
void EmptyFrame(benchmark::State& state) {
    lh::Engine engine;
    engine.NewScene("Bench");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.CreateObject("b" + std::to_string(i)).AddComponent<B>();
    engine.Tick(1.0f / 60.0f);  // every Start runs once, outside the measurement
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(EmptyFrame<Idle>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyFrame<Ticking>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
