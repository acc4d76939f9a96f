#pragma once
// Internal to lh_desktop. A picture in memory with a software renderer drawing into it: frames
// without a display (tests, screenshots on a machine without one, benchmarks).

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace lh::desktop {

/// An off-screen surface and its renderer. Needs no SDL video.
class OffscreenTarget {
public:
    /// A `width` x `height` picture; null with `error` when it cannot be made.
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    /// The software renderer drawing into the picture.
    SDL_Renderer& renderer() { return *m_renderer; }
    /// The picture.
    SDL_Surface& surface() { return *m_surface; }
    /// The pixel format drawn in.
    std::uint32_t format() const { return m_surface->format->format; }

private:
    OffscreenTarget() = default;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};

}  // namespace lh::desktop
