#pragma once
// Internal to lh_desktop. The game's window and the SDL renderer that draws into it.

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Math.hpp"
#include "platform/desktop/RendererChoice.hpp"

namespace lh::desktop {

/// One resizable window with its renderer. Main thread only.
class Window {
public:
    /// What the window starts as.
    struct Settings {
        std::string title = "Ledgehop";  ///< the window's caption
        int width = 1280, height = 720;  ///< points
        bool vsync = true;
        bool hidden = false;  ///< for screenshots: drawn but never shown
        /// The image the desktop shows for the window (SVG or PNG), set by ShowIcon; none when
        /// empty. A file that cannot be drawn is a warning in the log, not a reason to stay
        /// closed.
        std::filesystem::path icon;
    };

    /// Opens the window (SDL video must be initialised); null with `error` when it cannot be.
    /// SDL_RENDER_DRIVER picks the renderer ("software" for the CPU one); unset, an OpenGL
    /// renderer that turns out to be a software rasteriser is swapped for SDL's software one.
    static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The SDL window.
    SDL_Window& sdl() { return *m_window; }
    /// The renderer drawing into it.
    SDL_Renderer& renderer() { return *m_renderer; }
    /// The pixel format the renderer draws in (what textures should match).
    std::uint32_t targetFormat() const { return m_format; }
    /// The renderer's name ("software", "opengl" ...).
    std::string rendererName() const;
    /// Why the window draws with the renderer it has.
    const RendererChoice& rendererChoice() const { return m_choice; }
    /// Size in points (what mouse events report).
    Vector2 PointSize() const;
    /// Size in pixels of what is drawn.
    Vector2 PixelSize() const;
    /// Between a window and the whole screen.
    void ToggleFullscreen();
    /// Gives the window its icon (once; later calls do nothing). Drawing an SVG icon takes a
    /// few milliseconds, so the runner calls this after the first frame is on the screen.
    void ShowIcon();
    /// Shows the frame drawn since the last call.
    void Present() { SDL_RenderPresent(m_renderer); }

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::uint32_t m_format = SDL_PIXELFORMAT_ARGB8888;
    RendererChoice m_choice;
    std::filesystem::path m_icon;  // not yet shown
};

}  // namespace lh::desktop
