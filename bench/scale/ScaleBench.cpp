// Level 1 repeated 1, 10 and 50 times along x (see RepeatedLevel): headless frames standing
// and running, and the load of the gameplay scene. A frame should cost what is near the
// camera, so the frame figures ought to stay flat across the sizes; the load grows with the
// level and ought to grow linearly (the tiles counter gives the size).
//
//   bench_scale                                  everything
//   bench_scale --benchmark_filter=Frame/times:50 the frames of the longest level
//   bench_scale --benchmark_filter=FrameCounted  a fixed count of frames, for instruction
//                                                counts: callgrind --toggle-collect=
//                                                '*TimedFrame*' gives 600 timed frames

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "RepeatedLevel.hpp"
#include "app/Game.hpp"
#include "app/ReplayRun.hpp"
#include "flow/LevelRunStats.hpp"
#include "platform/input/InputState.hpp"

namespace lh::bench {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One folder per size, made once for the whole program.
const RepeatedLevel& Level(int times) {
    static std::map<int, std::unique_ptr<RepeatedLevel>> levels;
    auto& slot = levels[times];
    if (!slot) slot = std::make_unique<RepeatedLevel>(SourceAssets(), times);
    return *slot;
}

void Counters(benchmark::State& state, const RepeatedLevel& level) {
    state.counters["tiles"] = static_cast<double>(level.tiles());
    state.counters["objects"] = static_cast<double>(level.objects());
}

// One timed frame; a function of its own so that callgrind can count these frames alone, without
// the load and the first frame of each start.
[[gnu::noinline]] void TimedFrame(Game& game) {
    game.engine().Tick(kFrame);
    game.sdk().AdvanceClock(kFrame);
}

// range(0): times repeated; range(1): 1 runs right and jumps (restarting when the attempt
// ends), 0 stands still.
void Frame(benchmark::State& state) {
    const RepeatedLevel& level = Level(static_cast<int>(state.range(0)));
    const bool running = state.range(1) != 0;
    ScratchDataDir data;
    std::unique_ptr<Game> game = level.NewGame(data.path());
    Engine& e = game->engine();
    auto start = [&] {
        RepeatedLevel::StartGameplay(*game);
        e.SetRealClock([&e] { return e.time().unscaledTime; });
        e.Tick(kFrame);
        if (running) {
            InputState::Of(e).ActionPress(InputState::kActionRight);
            InputState::Of(e).ActionPress(InputState::kActionJump);
        }
    };
    start();
    long frames = 0;
    for (auto _ : state) {
        TimedFrame(*game);
        ++frames;
        const auto* stats = e.FindService<LevelRunStats>();
        if (running && ((stats && stats->result != LevelRunStats::Result::Playing) || frames > 36000)) {
            state.PauseTiming();
            start();
            frames = 0;
            state.ResumeTiming();
        }
    }
    game->sdk().simulators().Manual()->Shutdown();
    Counters(state, level);
}

// As Frame, for a fixed number of frames: under callgrind the timed runs stop after one.
void FrameCounted(benchmark::State& state) { Frame(state); }

// The load of the gameplay scene: reading the scene and the level, building every object.
void Load(benchmark::State& state) {
    const RepeatedLevel& level = Level(static_cast<int>(state.range(0)));
    ScratchDataDir data;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Game> game = level.NewGame(data.path());
        state.ResumeTiming();
        RepeatedLevel::StartGameplay(*game);
        state.PauseTiming();
        game->sdk().simulators().Manual()->Shutdown();
        game.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(level.tiles());
    Counters(state, level);
}

}  // namespace
}  // namespace lh::bench

BENCHMARK(lh::bench::Frame)
    ->ArgNames({"times", "running"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(lh::bench::FrameCounted)
    ->ArgNames({"times", "running"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(lh::bench::Load)
    ->ArgName("times")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
