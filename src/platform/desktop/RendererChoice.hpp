#pragma once
// Internal to lh_desktop. Which SDL renderer the window draws with, decided without SDL so the
// rule can be tested on any machine.
//
// Without a GPU, Mesa's OpenGL is a software rasteriser (llvmpipe, softpipe, swrast): SDL's
// OpenGL renderer then costs several times the CPU of SDL's own software renderer for the same
// picture, and loads a JIT compiler besides. So the window takes the software renderer there,
// unless the player named a renderer (SDL_RENDER_DRIVER), which always wins. (A remote X
// display with a GPU behind indirect GLX is the one case the device rule misses; it would draw
// with the software renderer, as it would on a machine without a GPU.)

#include <optional>
#include <string>
#include <string_view>

namespace lh::desktop {

/// The renderer to keep, and why (for the log and the run's last line).
struct RendererChoice {
    bool software = false;  ///< true: SDL's software renderer instead of the one SDL made
    std::string reason;     ///< one phrase: "OpenGL is llvmpipe ..., a software rasteriser"

    /// The choice before any renderer is made, when it needs none: with no renderer named and
    /// no GPU device (`gpuDevice`: a node in /dev/dri), OpenGL could only be a software
    /// rasteriser, and making it first would cost the launch a driver load and a JIT start.
    static std::optional<RendererChoice> BeforeOpenGl(std::string_view requested, bool gpuDevice);
    /// The choice once SDL made its default renderer: `requested` is SDL_RENDER_DRIVER (empty
    /// when unset), `made` the name of the renderer SDL made ("opengl", "software" ...),
    /// `glRenderer` the GL_RENDERER string of its context (empty when not OpenGL or unknown).
    static RendererChoice Decide(std::string_view requested, std::string_view made,
                                 std::string_view glRenderer);
    /// True when a GL_RENDERER string names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasteriser(std::string_view glRenderer);
};

}  // namespace lh::desktop
