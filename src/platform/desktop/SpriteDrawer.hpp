#pragma once
// Internal to lh_desktop. Draws the world through an orthographic camera: sprite renderers in
// sorting order (with repeating, scrolling materials) and particle effects.

#include <SDL2/SDL.h>

#include "platform/core/Math.hpp"
#include "platform/desktop/Renderer2D.hpp"

namespace lh {
class Camera;
class Engine;
class ParticleSystem;
class SpriteRenderer;
}  // namespace lh

namespace lh::desktop {

/// The world as one camera sees it. Main thread only.
class SpriteDrawer {
public:
    /// Draws with `renderer`.
    explicit SpriteDrawer(Renderer2D& renderer) : m_renderer(renderer) {}

    /// Clears to the main camera's background colour (the first camera's when none is tagged
    /// main; black without any) and draws the engine's draw list back to front.
    void Draw(Engine& engine);
    /// Items drawn by the last Draw (after culling), for benchmarks and tests.
    int drawnCount() const { return m_drawn; }

private:
    /// Where the camera looks and how large a world unit is on the screen.
    struct View {
        Vector2 eye;
        float pixelsPerUnit = 1;
        float width = 1, height = 1;  // output pixels
        /// SDL pixel coordinates (top-left origin) of a world point.
        SDL_FPoint ToScreen(Vector3 world) const {
            return {(world.x - eye.x) * pixelsPerUnit + width / 2,
                    height / 2 - (world.y - eye.y) * pixelsPerUnit};
        }
    };
    /// True when the renderer's opaque image hides the whole screen.
    bool Covers(const SpriteRenderer& renderer, const View& view) const;
    void DrawSprite(const SpriteRenderer& renderer, const View& view);
    void DrawTiled(const SpriteRenderer& renderer, const SDL_FRect& quad, Vector2 repeat,
                   Vector2 offset, Color tint);
    void DrawParticles(const ParticleSystem& system, const View& view);

    Renderer2D& m_renderer;
    int m_drawn = 0;
};

}  // namespace lh::desktop
