// Drawn frames of level 1 repeated 1, 10 and 50 times along x (see RepeatedLevel), at
// 1280 x 720 with SDL's software renderer off-screen (no display needed), the overlays drawn
// as in the game's window. A drawn frame should cost what is on the screen: the figures ought
// to stay flat across the sizes. CPU time is the process's, the rasterising threads included.
//
//   bench_scale_drawn
//   bench_scale_drawn --benchmark_filter=times:50

#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "DrawnGame.hpp"
#include "RepeatedLevel.hpp"
#include "platform/desktop/OffscreenTarget.hpp"

namespace lh::bench {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

const RepeatedLevel& Level(int times) {
    static std::map<int, std::unique_ptr<RepeatedLevel>> levels;
    auto& slot = levels[times];
    if (!slot) slot = std::make_unique<RepeatedLevel>(SourceAssets(), times);
    return *slot;
}

// range(0): times repeated; range(1): 1 runs right and jumps (the scene loaded again when the
// attempt ends, untimed), 0 stands still.
void Drawn(benchmark::State& state) {
    const RepeatedLevel& level = Level(static_cast<int>(state.range(0)));
    TTF_Init();
    std::string error;
    auto target = desktop::OffscreenTarget::Create(kWidth, kHeight, error);
    if (!target) return state.SkipWithError(error.c_str());
    {
        DrawnGame game(level.assetsDir(), target->renderer(), target->format(), kWidth, kHeight,
                       [] {});
        const bool running = state.range(1) != 0;
        // Running zooms the camera out: warmed up running, the measured frames do not include
        // the zoom's stand-in draws and the hundreds of rasters its new sizes take.
        if (running) game.Run(true);
        game.WarmUp(2);
        const std::uint64_t rastersBefore = game.textures().RastersMade();
        long restarts = 0;
        for (auto _ : state) {
            game.Frame();
            if (running && game.Over()) {
                state.PauseTiming();
                game.Restart();
                ++restarts;
                state.ResumeTiming();
            }
        }
        // What the frames showed besides drawing: attempts begun anew and rasters made.
        state.counters["restarts"] = static_cast<double>(restarts);
        state.counters["rasters"] =
            static_cast<double>(game.textures().RastersMade() - rastersBefore);
        state.counters["drawn"] =
            game.drawer().sprites().drawnCount() + game.drawer().ui().drawnCount();
        state.counters["banners"] = static_cast<double>(game.overlays().Banners().size());
        state.counters["tiles"] = static_cast<double>(level.tiles());
    }
    TTF_Quit();
}

}  // namespace
}  // namespace lh::bench

BENCHMARK(lh::bench::Drawn)
    ->ArgNames({"times", "running"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_MAIN();
