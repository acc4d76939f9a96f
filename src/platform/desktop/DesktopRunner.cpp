#include "platform/desktop/DesktopRunner.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/audio/AudioWorld.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/BannerOverlay.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/FrameDrawer.hpp"
#include "platform/desktop/Gamepads.hpp"
#include "platform/desktop/InputPump.hpp"
#include "platform/desktop/Mixer.hpp"
#include "platform/desktop/OffscreenTarget.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/desktop/Renderer2D.hpp"
#include "platform/desktop/ScenePresentGate.hpp"
#include "platform/desktop/Screenshot.hpp"
#include "platform/desktop/TextureCache.hpp"
#include "platform/desktop/Window.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// Input-phase order of the event pump: after the audio clock, before the input applies what
// was fed (InputState::kApplyOrder).
constexpr int kPumpOrder = -500;
constexpr double kDefaultScreenshotSeconds = 2.0;
constexpr int kMinimisedWaitMs = 100;  // how often a minimised window looks at its events
constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr const char* kComposeFileVariable = "XCOMPOSEFILE";  // Xlib's Compose table
constexpr const char* kSessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

/// An environment variable set for one scope, then put back as it was (or unset).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (m_was)
            setenv(m_name, m_was->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

/// True when libdbus can find a session bus without starting one: its address is given, or
/// the user's bus socket is where a systemd session puts it.
bool SessionBusAvailable() {
    if (const char* address = std::getenv(kSessionBusVariable); address && *address) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return run && *run && std::filesystem::exists(std::filesystem::path(run) / "bus", ec);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// Rasterising threads: as asked, or all cores but the main thread's, from 1 to 4.
int RasterThreads(int asked) {
    if (asked > 0) return asked;
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
}

/// SDL's libraries for one run, shut down in reverse.
struct SdlLibraries {
    bool ttf = false;
    bool Start(Uint32 subsystems, std::string& error) {
        if (SDL_InitSubSystem(subsystems) != 0) {
            error = std::string("SDL: ") + SDL_GetError();
            return false;
        }
        m_subsystems = subsystems;
        ttf = TTF_Init() == 0;
        if (!ttf) Log::Warning(std::string("desktop: no text drawing: ") + TTF_GetError());
        return true;
    }
    /// Starts game controllers, shut down with the rest; false, logged, when SDL cannot.
    bool StartGamepads() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("desktop: no game controllers: ") + SDL_GetError());
            return false;
        }
        m_subsystems |= SDL_INIT_GAMECONTROLLER;
        return true;
    }
    ~SdlLibraries() {
        if (ttf) TTF_Quit();
        if (m_subsystems) SDL_QuitSubSystem(m_subsystems);
    }

private:
    Uint32 m_subsystems = 0;
};

}  // namespace

bool DesktopRunner::DisplayAvailable(std::string& why) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::string d = driver ? driver : "";
    if (d == "dummy" || d == "offscreen") {
        why = "SDL_VIDEODRIVER=" + d + " has no display";
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool named = (x11 && *x11) || (wayland && *wayland) || !d.empty();
    if (!named) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Set only while SDL's video starts, then put back, so programs started later (a link's
    // browser) see the user's environment. Called before any thread is started, so changing
    // the environment races with no one.
    bool started = false;
    {
        // SDL opens X's input method, and Xlib's local one parses the locale's whole Compose
        // table (half a megabyte, a fifth of the launch's instructions). The table only
        // composes typed text, and no screen takes any: an empty one is read instead.
        ScopedVariable compose(kComposeFileVariable, "/dev/null");
        // SDL connects to the session bus (screen saver, input methods). With neither an
        // address nor the user's socket, libdbus forks dbus-launch to look for a bus on the X
        // display or start one (10 ms of the launch here, where it is not installed); SDL's
        // X11 screen-saver control needs no bus, so the connection fails at once instead.
        std::optional<ScopedVariable> bus;
        if (!SessionBusAvailable()) bus.emplace(kSessionBusVariable, "disabled:");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        why = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

double DesktopRunner::SecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot.
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            double ticks = std::strtod(field.c_str(), nullptr);
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            double since = now.tv_sec + now.tv_nsec * 1e-9 - ticks / sysconf(_SC_CLK_TCK);
            return since > 0 ? since : 0;
        }
    return 0;
}

struct DesktopRunner::Session {
    SdlLibraries sdl;
    std::unique_ptr<Window> window;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<FontCache> fonts;
    std::unique_ptr<Renderer2D> renderer;
    std::unique_ptr<FrameDrawer> drawer;
    ~Session() {
        drawer.reset();
        renderer.reset();
        fonts.reset();
        textures.reset();
        window.reset();
    }
};

DesktopRunner::DesktopRunner(DesktopOptions options, OverlayLayer& overlays)
    : m_options(std::move(options)), m_overlays(overlays) {}

DesktopRunner::~DesktopRunner() = default;

bool DesktopRunner::Open(const std::filesystem::path& assetsDir, std::string& error) {
    m_session.reset();
    m_stats = {};
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    auto session = std::make_unique<Session>();
    // Game controllers start after the first frame (Run): reading SDL's table of controller
    // mappings and scanning the devices cost the launch 5M instructions, and no press can
    // come before the first frame shows.
    if (!session->sdl.Start(SDL_INIT_VIDEO | SDL_INIT_EVENTS, error)) return false;

    Window::Settings settings;
    settings.width = m_options.width;
    settings.height = m_options.height;
    settings.vsync = m_options.vsync;
    if (!m_options.icon.empty()) settings.icon = assetsDir / m_options.icon;
    session->window = Window::Open(settings, error);
    if (!session->window) return false;
    m_stats.renderer = session->window->rendererName();
    m_stats.rendererReason = session->window->rendererChoice().reason;

    SDL_Renderer& sdlRenderer = session->window->renderer();
    session->textures = std::make_unique<TextureCache>(sdlRenderer, session->window->targetFormat(),
                                                       RasterThreads(m_options.rasterThreads),
                                                       m_options.rasterCache);
    session->fonts = std::make_unique<FontCache>(sdlRenderer, m_options.font);
    session->renderer =
        std::make_unique<Renderer2D>(sdlRenderer, *session->textures, *session->fonts);
    if (session->sdl.ttf) session->fonts->HasDefaultFont();  // says once, now, when missing
    session->drawer = std::make_unique<FrameDrawer>(*session->renderer, &m_overlays);
    m_session = std::move(session);
    return true;
}

bool DesktopRunner::Run(Engine& engine, std::string& error) {
    if (!m_session && !Open(engine.AssetsDir(), error)) return false;
    // The window and caches go with this run, whatever way it ends.
    std::unique_ptr<Session> session = std::move(m_session);
    Window* window = session->window.get();
    TextureCache& textures = *session->textures;
    FrameDrawer& drawer = *session->drawer;
    m_overlays.SetArtDir(engine.AssetsDir() / "art");
    m_overlays.SetInspector(&engine.Service<InspectorPanel>());

    // The sound device opens after the first frame is on the screen: opening it can take
    // longer than drawing that frame, and nothing is lost by the music starting a frame late.
    bool minimised = false;
    std::unique_ptr<Mixer> mixer;
    bool soundTried = !m_options.sound;
    auto openSound = [&] {
        soundTried = true;
        std::string why;
        mixer = Mixer::Open(engine.AssetsDir(), why);
        if (!mixer) std::printf("ledgehop: no sound device (%s); running silent\n", why.c_str());
        if (mixer && minimised) mixer->SetSuspended(true);
        m_stats.sound = mixer != nullptr;
    };

    InputState& input = InputState::Of(engine);
    Gamepads gamepads(input, &m_overlays);
    bool gamepadsTried = false;
    engine.device().SetVibrator([&gamepads] { gamepads.Rumble(); });

    bool quit = false;
    std::function<void()> resized;  // set once the pump exists
    InputPump::WindowHooks hooks;
    hooks.toggleFullscreen = [&] { window->ToggleFullscreen(); };
    hooks.minimised = [&](bool m) {
        minimised = m;
        if (mixer) mixer->SetSuspended(m);
    };
    hooks.resized = [&] { resized(); };
    // On a phone the SDKs see the app leave and come back; here the window's focus says so.
    hooks.appState = [&](bool foreground) { engine.device().NotifyAppState(foreground); };
    hooks.quit = [&] { quit = true; };
    InputPump pump(input, &gamepads, &m_overlays, hooks);
    resized = [&] {
        Vector2 pixels = window->PixelSize();
        pump.SetSizes(window->PointSize(), pixels);
        RenderWorld::Of(engine).SetScreenSize(static_cast<int>(pixels.x),
                                              static_cast<int>(pixels.y));
        // The SDKs size adaptive banners in dp, and the overlay draws every view in dp of a
        // screen kScreenHeightDp high: both must see the same dp, or a banner outgrows the
        // band the game keeps free for it.
        const auto [widthDp, heightDp] = BannerOverlay::ScreenSizeDp(pixels);
        engine.device().NotifyScreenSize(widthDp, heightDp);
    };
    resized();

    std::optional<std::filesystem::path> shot = m_options.screenshot;
    std::optional<double> seconds = m_options.seconds;
    if (shot && !seconds && !m_options.frames) seconds = kDefaultScreenshotSeconds;
    bool lastFrame = false;
    bool shotTaken = false;
    bool fullFrameDrawn = false;

    int pumpHook = engine.AddPhaseHook(
        FramePhase::Input,
        [&] {
            pump.PollAll();
            m_overlays.Update(engine.time().unscaledDeltaTime, window->PixelSize());
        },
        kPumpOrder);
    const Clock::time_point start = Clock::now();
    ScenePresentGate gate(0);
    int sceneHook = engine.OnActiveSceneChanged([&](const SceneInfo&, const SceneInfo&) {
        gate.SceneChanged(Seconds(Clock::now() - start));
    });
    int drawHook = engine.AddPhaseHook(FramePhase::Draw, [&] {
        if (mixer) mixer->Sync(AudioWorld::Of(engine));
        if (lastFrame && shot) textures.WaitIdle();  // the picture shows the final look
        drawer.Draw(engine);
        if (lastFrame && shot) {
            shotTaken = SaveScreenshot(window->renderer(), *shot, error);
        }
        // A half-built scene is drawn (its rasters are asked for) but not shown.
        const bool show = (lastFrame && shot) || gate.ShouldPresent(Seconds(Clock::now() - start),
                                                                    textures.missedThisFrame());
        if (show) {
            window->Present();
            if (m_stats.firstFrameMs == 0) {
                m_stats.firstFrameMs = SecondsSinceProcessStart() * 1000;
                window->ShowIcon();
            }
        }
        ++m_stats.frames;
        fullFrameDrawn = true;
        // Once the first frame is on the screen (a frame the gate holds back does not count).
        if (m_stats.firstFrameMs != 0) {
            if (!soundTried) openSound();
            if (!gamepadsTried) {
                gamepadsTried = true;
                if (session->sdl.StartGamepads()) gamepads.OpenAttached();
            }
        }
    });

    Clock::time_point last = start;
    while (!quit && !engine.device().QuitRequested()) {
        if (minimised) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, kMinimisedWaitMs)) pump.Handle(e);
            last = Clock::now();  // the time away is not a frame
            continue;
        }
        Clock::time_point frameStart = Clock::now();
        float dt = static_cast<float>(
            std::min(Seconds(frameStart - last), static_cast<double>(kMaxFrameSeconds)));
        last = frameStart;
        double ran = Seconds(frameStart - start);
        lastFrame = (m_options.frames && m_stats.frames + 1 >= *m_options.frames) ||
                    (seconds && ran >= *seconds);
        engine.Tick(dt);
        if (fullFrameDrawn && m_stats.fullFrameMs == 0 && textures.missedThisFrame() == 0)
            m_stats.fullFrameMs = SecondsSinceProcessStart() * 1000;
        if (lastFrame) break;
        int fps = engine.device().TargetFrameRate();
        if (fps > 0)
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / fps)));
    }
    m_stats.seconds = Seconds(Clock::now() - start);

    engine.RemovePhaseHook(pumpHook);
    engine.RemovePhaseHook(drawHook);
    engine.RemoveActiveSceneChanged(sceneHook);
    m_overlays.CloseAll();
    m_overlays.SetInspector(nullptr);
    engine.device().SetVibrator({});
    if (shot && !shotTaken) {
        if (error.empty()) error = "the run ended before the screenshot was taken";
        return false;
    }
    return true;
}

bool DesktopRunner::RenderToFile(Engine& engine, const std::filesystem::path& file, double seconds,
                                 int width, int height, OverlayLayer* overlays,
                                 const std::filesystem::path& font, std::string& error) {
    SdlLibraries sdl;
    if (!sdl.Start(0, error)) return false;
    auto target = OffscreenTarget::Create(width, height, error);
    if (!target) return false;
    RenderWorld::Of(engine).SetScreenSize(width, height);
    if (overlays) overlays->SetArtDir(engine.AssetsDir() / "art");
    if (overlays) overlays->SetInspector(&engine.Service<InspectorPanel>());
    // Real time follows the frames, as in a headless run, so the picture repeats exactly.
    engine.SetRealClock([&engine] { return engine.time().unscaledTime; });
    long frames = static_cast<long>(seconds / kFixedFrame + 0.5);
    for (long i = 0; i < frames && !engine.device().QuitRequested(); ++i) {
        engine.Tick(kFixedFrame);
        if (overlays)
            overlays->Update(kFixedFrame, {static_cast<float>(width), static_cast<float>(height)});
    }
    TextureCache textures(target->renderer(), target->format());
    FontCache fonts(target->renderer(), font);
    Renderer2D renderer(target->renderer(), textures, fonts);
    FrameDrawer drawer(renderer, overlays);
    drawer.Draw(engine);  // asks for every raster the frame needs
    textures.WaitIdle();
    drawer.Draw(engine);
    if (overlays) overlays->SetInspector(nullptr);
    return SaveScreenshot(target->renderer(), file, error);
}

}  // namespace lh::desktop
