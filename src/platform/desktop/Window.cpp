#include "platform/desktop/Window.hpp"

#include "platform/core/Log.hpp"
#include "platform/desktop/WindowIcon.hpp"

namespace lh::desktop {

std::unique_ptr<Window> Window::Open(const Settings& settings, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!w->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->m_window, 320, 180);
    if (!settings.icon.empty()) {
        std::string why;
        if (WindowIcon::Surface icon = WindowIcon::Load(settings.icon, why))
            SDL_SetWindowIcon(w->m_window, icon.get());  // SDL keeps a copy
        else
            Log::Warning("desktop: " + why);
    }
    Uint32 rendererFlags = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    w->m_renderer = SDL_CreateRenderer(w->m_window, -1, rendererFlags);
    if (!w->m_renderer) w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->m_renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(w->m_renderer, &info);
    // The software renderer draws straight into the window's pixels; the others take their
    // own preferred format.
    if (info.flags & SDL_RENDERER_SOFTWARE)
        w->m_format = SDL_GetWindowPixelFormat(w->m_window);
    else if (info.num_texture_formats > 0)
        w->m_format = info.texture_formats[0];
    return w;
}

Window::~Window() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) != 0) return "unknown";
    return info.name;
}

Vector2 Window::PointSize() const {
    int w = 1, h = 1;
    SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::PixelSize() const {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace lh::desktop
