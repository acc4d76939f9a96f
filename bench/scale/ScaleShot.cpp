// Writes a PNG of the gameplay scene as the drawing benchmarks draw it, to compare what is
// drawn before and after a change to the drawing:
//
//   scale_shot OUT.png SECONDS [running] [TIMES] [ASSETS]
//
// plays SECONDS of 1/60 s frames (holding run and jump when "running" is given), the first
// level repeated TIMES times (1 by default), at 1280 x 720 off-screen, from the assets folder
// ASSETS (the source tree's by default).

#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "DrawnGame.hpp"
#include "RepeatedLevel.hpp"
#include "platform/desktop/OffscreenTarget.hpp"
#include "platform/desktop/Screenshot.hpp"

int main(int argc, char** argv) {
    using namespace lh;
    if (argc < 3) {
        std::fprintf(stderr, "usage: scale_shot OUT.png SECONDS [running] [TIMES] [ASSETS]\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const bool running = argc > 3 && std::string(argv[3]) == "running";
    const int times = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    try {
        bench::RepeatedLevel level(argc > 5 ? std::filesystem::path(argv[5]) : bench::SourceAssets(),
                                   times);
        if (SDL_Init(0) != 0 || TTF_Init() != 0) throw std::runtime_error(SDL_GetError());
        std::string error;
        auto target = desktop::OffscreenTarget::Create(1280, 720, error);
        if (!target) throw std::runtime_error(error);
        {
            bench::DrawnGame game(level.assetsDir(), target->renderer(), target->format(), 1280,
                                  720, [] {});
            if (running) game.Run(true);
            game.WarmUp(seconds);
            // The last frame again, every raster it asked for made.
            game.drawer().Draw(game.engine());
            game.textures().WaitIdle();
            game.drawer().Draw(game.engine());
            if (!desktop::SaveScreenshot(target->renderer(), argv[1], error))
                throw std::runtime_error(error);
        }
        TTF_Quit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scale_shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
