/*
 * Decides from plain strings and a flag whether drawing goes through SDL's software renderer.
 * BeforeOpenGl can settle it before a renderer exists; where it returns nullopt, Decide judges the
 * renderer that was made. Both give a phrase for the reason along with the verdict.
 */
#include "platform/desktop/RendererChoice.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace lh::desktop {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool RendererChoice::IsSoftwareRasteriser(std::string_view glRenderer) {
    // Mesa's CPU drivers name themselves so; WSL's fallback is Microsoft's "Basic Render Driver".
    static constexpr std::array<std::string_view, 5> kSoftware = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "basic render driver"};
    const std::string name = Lower(glRenderer);
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

std::optional<RendererChoice> RendererChoice::BeforeOpenGl(std::string_view requested,
                                                           bool gpuDevice) {
    if (!requested.empty() || gpuDevice) return std::nullopt;
    return RendererChoice{true,
                          "no GPU device in /dev/dri, so OpenGL would be a software rasteriser: "
                          "SDL's software renderer costs less CPU"};
}

RendererChoice RendererChoice::Decide(std::string_view requested, std::string_view made,
                                      std::string_view glRenderer) {
    // A named renderer ends the decision here: with "opengl" requested and made, software stays
    // false even when the GL string says llvmpipe.
    if (!requested.empty())
        return {Lower(made) == "software", "SDL_RENDER_DRIVER=" + std::string(requested)};
    if (Lower(made) == "software") return {true, "SDL made no other renderer"};
    const bool openGl = Lower(made).starts_with("opengl");
    if (openGl && IsSoftwareRasteriser(glRenderer))
        return {true, "OpenGL is " + std::string(glRenderer) +
                          ", a software rasteriser: SDL's software renderer costs less CPU"};
    // OpenGL without a GL string also ends here, since nothing shows that it runs on the CPU.
    if (!openGl || glRenderer.empty()) return {false, "SDL's first choice"};
    return {false, "OpenGL on " + std::string(glRenderer)};
}

}  // namespace lh::desktop
