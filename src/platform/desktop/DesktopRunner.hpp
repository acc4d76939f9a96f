#pragma once
// The desktop back-end: plays an engine in a window (drawing, sound, mouse, touch, keyboard and
// gamepad input, the platform's overlays), or renders one frame of it to a PNG file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lh {
class Engine;
}

namespace lh::desktop {

class OverlayLayer;

/// How the window runs.
struct DesktopOptions {
    int width = 1280, height = 720;  ///< window size in points at start
    std::filesystem::path font;      ///< TrueType file for texts; empty: DejaVu Sans Bold
    /// The window's icon, in the engine's assets folder (the game's art, drawn from its SVG).
    std::filesystem::path icon = "art/app/icon.svg";
    bool vsync = true;              ///< wait for the display between frames
    bool sound = true;              ///< open the sound device (none: silent, one warning)
    std::optional<long> frames;     ///< quit after this many frames
    std::optional<double> seconds;  ///< quit after this many seconds of real time
    /// A PNG written from the last frame before quitting (after `seconds`, 2 s by default).
    std::optional<std::filesystem::path> screenshot;
    int rasterThreads = 0;  ///< threads that rasterise the art; 0: by the machine
    /// Folder where SVG rasters are kept between runs (the data folder's); none when empty.
    std::filesystem::path rasterCache;
};

/// What a run did, for the command line's last words and for benchmarks.
struct DesktopStats {
    long frames = 0;          ///< frames drawn
    double firstFrameMs = 0;  ///< from the process's start to the first frame shown
    /// From the process's start to the first frame in which every image had a texture.
    double fullFrameMs = 0;
    double seconds = 0;          ///< real time the loop ran
    std::string renderer;        ///< SDL's renderer ("software", "opengl" ...)
    std::string rendererReason;  ///< why that one ("OpenGL is llvmpipe ..., a software ...")
    bool sound = false;          ///< a sound device was open
};

/// Runs engines on the desktop. One at a time; main thread only.
class DesktopRunner {
public:
    /// Longest frame the engine is told about, in seconds: after a stall or a minimised
    /// window the game goes on from where it was instead of leaping.
    static constexpr float kMaxFrameSeconds = 0.1f;

    /// True when a window can be opened: a display is named (DISPLAY or WAYLAND_DISPLAY, or an
    /// explicit SDL_VIDEODRIVER other than the display-less "dummy" and "offscreen") and SDL's
    /// video starts. Otherwise false with `why`. Leaves SDL video running when true.
    static bool DisplayAvailable(std::string& why);
    /// Seconds since this process started (Linux; 0 when unknown).
    static double SecondsSinceProcessStart();

    /// Overlays are drawn from `overlays`, which must outlive the runner.
    DesktopRunner(DesktopOptions options, OverlayLayer& overlays);
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    /// Opens the window and its renderer, with the game's icon from `assetsDir`, before the
    /// first scene loads: the desktop maps the window while the scene is built. False with
    /// `error` when no window can be opened. Run opens it when this was not called.
    bool Open(const std::filesystem::path& assetsDir, std::string& error);
    /// Plays `engine` (its first scene loaded) in the window until it closes, the game quits or
    /// a limit of the options is reached; closes every overlay at the end. False with `error`
    /// when the window or the screenshot cannot be made.
    bool Run(Engine& engine, std::string& error);
    /// Draws `engine` off-screen (no display needed) after `seconds` of fixed 1/60 s frames at
    /// `width` x `height` and writes it to `file` as PNG; false with `error` on failure.
    static bool RenderToFile(Engine& engine, const std::filesystem::path& file, double seconds,
                             int width, int height, OverlayLayer* overlays,
                             const std::filesystem::path& font, std::string& error);
    /// What the last Run did.
    const DesktopStats& stats() const { return m_stats; }

private:
    struct Session;  // SDL's libraries, the window, the caches and the drawer

    DesktopOptions m_options;
    std::unique_ptr<Session> m_session;
    OverlayLayer& m_overlays;
    DesktopStats m_stats;
};

}  // namespace lh::desktop
