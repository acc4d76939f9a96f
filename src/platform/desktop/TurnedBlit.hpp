#pragma once
// Internal to lh_desktop. Turned copies on SDL's software renderer without its per-draw
// surfaces: the turn is made into one kept texture and blitted from there.

#include <SDL2/SDL.h>

namespace lh::desktop {

/// Draws a turned texture as SDL_RenderCopyExF would on SDL's software renderer, to the pixel,
/// for the draws it knows (SDL 2.26's arithmetic); the caller draws the rest through SDL.
/// Main thread only.
class TurnedBlit {
public:
    explicit TurnedBlit(SDL_Renderer& renderer);
    ~TurnedBlit();
    TurnedBlit(const TurnedBlit&) = delete;
    TurnedBlit& operator=(const TurnedBlit&) = delete;

    /// The whole `texture` over `rect` turned `degrees` clockwise about `pivot` (relative to the
    /// rect) and flipped. False, with nothing drawn, when the draw is not one reproduced here:
    /// another renderer or its scale, a texture that is not a streaming ARGB8888 one blending
    /// by its alpha, a size under a pixel, or a turn by whole quarters.
    bool Draw(SDL_Texture* texture, const SDL_FRect& rect, double degrees, SDL_FPoint pivot,
              SDL_RendererFlip flip);

private:
    /// The kept texture, grown to at least `width` x `height`; null when it cannot be made.
    SDL_Texture* Buffer(int width, int height);
    /// The kept picture a scaled draw is stretched into first, grown likewise.
    SDL_Surface* Scaled(int width, int height);

    SDL_Renderer& m_renderer;
    bool m_software = false;
    SDL_Texture* m_buffer = nullptr;
    int m_bufferWidth = 0, m_bufferHeight = 0;
    SDL_Surface* m_scaled = nullptr;
};

}  // namespace lh::desktop
