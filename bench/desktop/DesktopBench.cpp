// CPU time of one rendered frame of the first level at 1280 x 720 with SDL's software
// renderer: off-screen (no display needed), and in a real window when there is a display
// (run under `xvfb-run -a` with SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0).
// Each frame is a whole game frame: the engine's tick, then drawing and presenting, with the
// platform's overlays (the banner, toasts) as the game's window draws them. "standing"
// keeps the camera still; "running" holds the run button, so the camera scrolls and zooms.
// CPU time is the process's, the rasterising threads included.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "DrawnGame.hpp"
#include "platform/desktop/DesktopRunner.hpp"
#include "platform/desktop/OffscreenTarget.hpp"
#include "platform/desktop/Window.hpp"

namespace {

using namespace lh;
using namespace lh::desktop;

constexpr int kWidth = 1280, kHeight = 720;

/// Runs the frames: `running` (range 0) holds the run button from the start; `paced` (range 1)
/// waits out each 1/60 s as the game does, so caches cool between frames as they do in play.
void Frames(benchmark::State& state, SDL_Renderer& sdl, std::uint32_t format,
            std::function<void()> present) {
    std::optional<bench::DrawnGame> game;
    try {
        game.emplace(std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets", sdl, format, kWidth,
                     kHeight, std::move(present));
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    const bool running = state.range(0) != 0;
    if (running) game->Run(false);
    // Warm up: every raster of the opening view made and the banner shown, as a player sees
    // it a moment after loading.
    game->WarmUp(0.5);
    const bool paced = state.range(1) != 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        game->Frame();
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    state.counters["drawn"] =
        game->drawer().sprites().drawnCount() + game->drawer().ui().drawnCount();
    state.counters["banners"] = static_cast<double>(game->overlays().Banners().size());
    state.counters["textureMB"] = static_cast<double>(game->textures().TextureBytes()) / (1 << 20);
    state.counters["rasters"] = static_cast<double>(game->textures().RastersMade());
}

void Offscreen(benchmark::State& state) {
    TTF_Init();
    std::string error;
    auto target = OffscreenTarget::Create(kWidth, kHeight, error);
    if (!target) return state.SkipWithError(error.c_str());
    Frames(state, target->renderer(), target->format(), [] {});
    TTF_Quit();
}

void InWindow(benchmark::State& state) {
    std::string why;
    if (!DesktopRunner::DisplayAvailable(why))
        return state.SkipWithError(("no display: " + why).c_str());
    TTF_Init();
    Window::Settings settings;
    settings.vsync = false;  // measure the work, not the wait for the display
    auto window = Window::Open(settings, why);
    if (!window) return state.SkipWithError(why.c_str());
    state.SetLabel(window->rendererName());
    Frames(state, window->renderer(), window->targetFormat(), [&] {
        SDL_PumpEvents();
        window->Present();
    });
    window.reset();
    TTF_Quit();
}

}  // namespace

// {running, paced}: frames back to back standing and running, then at 60 frames a second.
BENCHMARK(Offscreen)
    ->ArgNames({"running", "paced"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(InWindow)
    ->ArgNames({"running", "paced"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_MAIN();
