// ledgehop: command line, data directory, then the game headless (the window comes with the
// desktop back-end).

#include <cstdio>
#include <iostream>

#include "app/CommandLine.hpp"
#include "app/Game.hpp"
#include "platform/core/Log.hpp"

int main(int argc, char** argv) {
    lh::CommandLine cl;
    if (std::string error = lh::ParseCommandLine(argc, argv, cl); !error.empty()) {
        std::cerr << "ledgehop: " << error << "\n" << lh::UsageText();
        return 2;
    }
    if (cl.help) {
        std::cout << lh::UsageText();
        return 0;
    }
    if (!cl.headless) std::cout << "ledgehop: no window back-end in this build; running headless\n";

    lh::GameConfig config;
    config.assetsDir = cl.assetsDir.value_or(lh::FindAssetsDir(argv[0]));
    config.dataDir = cl.dataDir.value_or(lh::DefaultDataDir());
#ifndef NDEBUG
    config.development = true;
#endif
    config.development = config.development || cl.development;
    if (cl.seed) config.seed = *cl.seed;
    config.internet = cl.internet;
    if (cl.packageId) config.packageId = *cl.packageId;
    if (std::string error; !lh::SdkSetup::LoadSettings(cl.simFile, cl.internet == false,
                                                        config.sim, error)) {
        std::cerr << "ledgehop: " << error << "\n";
        return 2;
    }

    lh::Game game(config);
    std::string error;
    if (!game.Start(cl.scene, error)) {
        lh::Log::Error(error);
        std::cerr << "ledgehop: " << error << "\n";
        return 1;
    }
    long frames = game.RunHeadless(cl.seconds, cl.frames);
    const auto& t = game.engine().time();
    std::printf("ledgehop: headless run of scene \"%s\" finished: %ld frames, %.2f s of game time\n",
                game.engine().ActiveScene().name.c_str(), frames, t.time);
    return 0;
}
