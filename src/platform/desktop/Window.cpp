#include "platform/desktop/Window.hpp"

#include "platform/core/Log.hpp"
#include "platform/desktop/WindowIcon.hpp"

#include <string>

namespace lh::desktop {

namespace {

/// True when the kernel shows a GPU device (a DRM node), which Mesa needs to draw on a GPU.
bool HasGpuDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

/// GL_RENDERER of the current context of an OpenGL renderer just made ("llvmpipe (LLVM 15 ...)");
/// empty for other renderers.
std::string OpenGlRendererName(const std::string& made) {
    if (!made.starts_with("opengl")) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER, without GL's headers
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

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
    w->m_icon = settings.icon;
    Uint32 rendererFlags = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string asked = requested ? requested : "";
    // The software renderer's frames reach the window through X11 itself (a default: the
    // player's own SDL_FRAMEBUFFER_ACCELERATION wins); SDL would otherwise show them through an
    // OpenGL texture, which without a GPU is the costly path the software renderer avoids.
    if (asked == "software")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (auto early = RendererChoice::BeforeOpenGl(asked, HasGpuDevice())) {
        w->m_choice = *early;
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
    } else if ((w->m_renderer = SDL_CreateRenderer(w->m_window, -1, rendererFlags))) {
        const std::string made = w->rendererName();
        w->m_choice = RendererChoice::Decide(asked, made, OpenGlRendererName(made));
        if (w->m_choice.software && made != "software") {
            SDL_DestroyRenderer(w->m_renderer);
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
        }
    } else {
        w->m_choice = {true, std::string("SDL made no other renderer: ") + SDL_GetError()};
        w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->m_renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    Log::Debug("desktop: renderer " + w->rendererName() + ": " + w->m_choice.reason);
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

void Window::ShowIcon() {
    if (m_icon.empty()) return;
    std::string why;
    if (WindowIcon::Surface icon = WindowIcon::Load(m_icon, why))
        SDL_SetWindowIcon(m_window, icon.get());  // SDL keeps a copy
    else
        Log::Warning("desktop: " + why);
    m_icon.clear();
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
