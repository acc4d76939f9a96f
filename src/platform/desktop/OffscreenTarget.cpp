/*
 * Builds a surface in memory, then a software renderer bound to it, and owns both as a pair.
 */
#include "platform/desktop/OffscreenTarget.hpp"

namespace lh::desktop {

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height,
                                                         std::string& error) {
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    // The layout of a typical window surface, so benchmarks here match the windowed ones.
    t->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!t->m_surface) {
        error = std::string("cannot make an off-screen picture: ") + SDL_GetError();
        return nullptr;
    }
    t->m_renderer = SDL_CreateSoftwareRenderer(t->m_surface);
    if (!t->m_renderer) {
        error = std::string("cannot draw off-screen: ") + SDL_GetError();
        // Returning destroys t, whose destructor frees the surface already made.
        return nullptr;
    }
    return t;
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first, as it draws into the surface; either may still be null after a
    // failed Create.
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

}  // namespace lh::desktop
