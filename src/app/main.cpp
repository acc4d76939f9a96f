// ledgehop: command line, data directory, then the game in a window, or headless when there is
// no display (or --headless), or one frame rendered to a PNG (--screenshot).

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <tuple>
#include <utility>

#include "app/CommandLine.hpp"
#include "app/Game.hpp"
#include "app/ReplayRun.hpp"
#include "app/RunReport.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/DesktopBannerPresenter.hpp"
#include "platform/desktop/DesktopConsentFormPresenter.hpp"
#include "platform/desktop/DesktopFullScreenPresenter.hpp"
#include "platform/desktop/DesktopRunner.hpp"
#include "platform/desktop/DesktopToastPresenter.hpp"
#include "platform/desktop/DesktopWifiPickerPresenter.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/sdk/sim/HeadlessFullScreenPresenter.hpp"

namespace {

constexpr long kProgressFrames = 120;  // a headless run reports every 2 s of game time
constexpr const char* kAttractReplay = "replays/level1.json";

/// The window's overlays and the presenters the SDK simulators show themselves with. Made
/// before the game and gone after it: the simulators call them until they stop.
struct Overlays {
    lh::desktop::OverlayLayer layer;
    lh::desktop::DesktopToastPresenter toasts{layer};
    lh::desktop::DesktopWifiPickerPresenter wifi{layer};
    lh::desktop::DesktopBannerPresenter banners{layer};
    lh::desktop::DesktopFullScreenPresenter fullScreen{layer};
    lh::desktop::DesktopConsentFormPresenter consent{layer};

    lh::SdkPresenters Presenters() {
        lh::SdkPresenters p;
        p.sim.fullScreen = &fullScreen;
        p.sim.banners = &banners;
        p.sim.consentForm = &consent;
        p.toasts = &toasts;
        p.wifiPicker = &wifi;
        return p;
    }
};

int RunHeadless(lh::Game& game, const lh::CommandLine& cl) {
    long frames = game.RunHeadless(
        cl.seconds, cl.frames,
        [&](long run) {
            std::printf("ledgehop: headless: scene \"%s\", %.1f s of game time\n",
                        game.engine().ActiveScene().name.c_str(), game.engine().time().time);
            std::fflush(stdout);
            (void)run;
        },
        kProgressFrames);
    const auto& t = game.engine().time();
    std::printf(
        "ledgehop: headless run of scene \"%s\" finished: %ld frames, %.2f s of game time\n",
        game.engine().ActiveScene().name.c_str(), frames, t.time);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One malloc arena for every thread: each raster worker's own arena would keep its peak
    // for the rest of the run (a sixth of the game's peak memory in play), and the workers
    // allocate seldom enough that sharing one costs no measurable time.
    mallopt(M_ARENA_MAX, 1);
    // Rasters of megabytes get pages of their own, given back when freed. By default glibc
    // raises this threshold to the largest block freed so far, after which every later raster
    // came from the heap and stayed resident after it was freed (a third of the game's memory
    // in play was such free heap).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    lh::CommandLine cl;
    if (std::string error = lh::ParseCommandLine(argc, argv, cl); !error.empty()) {
        std::cerr << "ledgehop: " << error << "\n" << lh::UsageText();
        return 2;
    }
    if (cl.help) {
        std::cout << lh::UsageText();
        return 0;
    }
    const std::filesystem::path assetsDir =
        cl.assetsDir.value_or(lh::FindAssetsDir(lh::ExecutablePath(argv[0])));
    bool windowed = !cl.headless;
    if (windowed && !cl.replay) {
        std::string why;
        if (!lh::desktop::DesktopRunner::DisplayAvailable(why)) {
            windowed = false;
            lh::Log::Debug("no display: " + why);
            // Asked for nothing in particular, the game shows itself off: the first level's
            // replay plays through, from fresh progress that leaves the player's alone.
            const std::filesystem::path attract = assetsDir / kAttractReplay;
            const bool plain =
                !cl.screenshot && !cl.record && !cl.scene && !cl.seconds && !cl.frames && !cl.level;
            if (plain && std::filesystem::exists(attract)) {
                std::cout << "ledgehop: no display; running headless: the first level plays "
                             "itself\n";
                cl.replay = attract;
            } else if (!cl.screenshot) {
                std::cout << "ledgehop: no display; running headless\n";
            }
        }
    }
    if (cl.replay) return lh::RunReplay(cl, assetsDir);

    lh::GameConfig config;
    config.assetsDir = assetsDir;
    config.dataDir = cl.dataDir.value_or(lh::DefaultDataDir());
    // A recording starts from fresh progress, as its replay will.
    std::optional<lh::ScratchDataDir> recordData;
    if (cl.record && !cl.dataDir) {
        recordData.emplace();
        config.dataDir = recordData->path();
    }
#ifndef NDEBUG
    config.development = true;
#endif
    config.development = config.development || cl.development;
    if (cl.seed) config.seed = *cl.seed;
    config.internet = cl.internet;
    if (cl.packageId) config.packageId = *cl.packageId;
    if (std::string error;
        !lh::SdkSetup::LoadSettings(cl.simFile, cl.internet == false, config.sim, error)) {
        std::cerr << "ledgehop: " << error << "\n";
        return 2;
    }

    Overlays overlays;
    // Without a window nobody could close a full-screen ad or answer the form: the simulators'
    // headless presenters answer by their settings then.
    const bool headless = !windowed && !cl.screenshot;
    if (!headless) config.presenters = overlays.Presenters();
    // Headless frames run unpaced, so the simulators keep the game's time, as in a replay: a
    // run is a pure function of its inputs.
    config.manualSdkClock = headless;

    // --report counts the full-screen ads the run presents. Without a window the counter hands
    // them to a headless presenter on the simulators' clock, which closes them as theirs would.
    lh::DeferredFullScreenPresenter reportShows;
    std::unique_ptr<lh::sdk::sim::HeadlessFullScreenPresenter> reportPresenter;
    std::unique_ptr<lh::FullScreenShowCounter> showCounter;
    if (cl.report) {
        lh::sdk::sim::FullScreenPresenter* inner = config.presenters.sim.fullScreen;
        showCounter = std::make_unique<lh::FullScreenShowCounter>(inner ? *inner : reportShows);
        config.presenters.sim.fullScreen = showCounter.get();
    }

    int status = 0;
    {
        lh::Game game(config);
        std::string error;
        // The window opens before the first scene loads, so the desktop has it mapped by the
        // time the first frame is drawn; the runner stays on this thread, as SDL's drawing must.
        std::optional<lh::desktop::DesktopRunner> runner;
        if (windowed) {
            lh::desktop::DesktopOptions options;
            options.frames = cl.frames;
            options.seconds = cl.seconds;
            options.screenshot = cl.screenshot;
            if (cl.window) std::tie(options.width, options.height) = *cl.window;
            if (cl.font) options.font = *cl.font;
            options.rasterCache = config.dataDir / "raster-cache";
            runner.emplace(options, overlays.layer);
            if (!runner->Open(assetsDir, error)) {
                std::cerr << "ledgehop: " << error << "\n";
                return 1;
            }
        }
        if (cl.level) lh::GameManager::Instance().LevelSelected = *cl.level;
        if (!game.Start(cl.scene, error)) {
            lh::Log::Error(error);
            std::cerr << "ledgehop: " << error << "\n";
            return 1;
        }
        if (cl.report && headless) {
            reportPresenter = std::make_unique<lh::sdk::sim::HeadlessFullScreenPresenter>(
                game.sdk().simulators().Scheduler(), config.sim.headless.watchToEnd);
            reportShows.SetTarget(reportPresenter.get());
        }
        std::optional<lh::SessionRecording> recording;
        if (cl.record) recording.emplace(game.engine(), config.seed);
        if (cl.screenshot && !windowed) {
            if (cl.frames)
                std::cerr << "ledgehop: --screenshot reads --seconds; --frames ignored\n";
            const std::pair<int, int> size = cl.window.value_or(std::pair{1280, 720});
            if (!lh::desktop::DesktopRunner::RenderToFile(
                    game.engine(), *cl.screenshot, cl.seconds.value_or(2.0), size.first,
                    size.second, &overlays.layer, cl.font.value_or(""), error)) {
                std::cerr << "ledgehop: " << error << "\n";
                status = 1;
            } else {
                std::printf("ledgehop: wrote %s (off-screen, software renderer)\n",
                            cl.screenshot->string().c_str());
            }
        } else if (windowed) {
            if (!runner->Run(game.engine(), error)) {
                std::cerr << "ledgehop: " << error << "\n";
                status = 1;
            }
            const auto& s = runner->stats();
            std::printf(
                "ledgehop: %ld frames in %.1f s, renderer %s (%s), sound %s, first frame after "
                "%.0f ms, every image on the screen after %.0f ms\n",
                s.frames, s.seconds, s.renderer.c_str(), s.rendererReason.c_str(),
                s.sound ? "on" : "off", s.firstFrameMs, s.fullFrameMs);
            if (cl.screenshot && status == 0)
                std::printf("ledgehop: wrote %s\n", cl.screenshot->string().c_str());
        } else {
            status = RunHeadless(game, cl);
        }
        if (cl.report) {
            const auto frames = static_cast<long>(game.engine().time().frameCount);
            if (std::string error; !lh::RunReport::Write(
                    lh::RunReport::Build(game.engine(), frames, showCounter.get()), *cl.report,
                    error)) {
                std::cerr << "ledgehop: " << error << "\n";
                status = 1;
            }
            // No close may reach the simulators once they are gone.
            reportShows.SetTarget(nullptr);
        }
        if (recording) {
            const auto frames = static_cast<long>(game.engine().time().frameCount);
            if (!recording->Finish(lh::RunReport::Build(game.engine(), frames, showCounter.get()),
                                   *cl.record, error)) {
                std::cerr << "ledgehop: " << error << "\n";
                status = 1;
            } else {
                std::printf("ledgehop: wrote %s\n", cl.record->string().c_str());
            }
        }
        overlays.layer.CloseAll();  // answers the simulators while they still listen
    }
    return status;
}
