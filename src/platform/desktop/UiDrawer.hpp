#pragma once
// Internal to lh_desktop. Draws the UI canvases over the world: images (plain, 9-slice,
// filled) and texts, at the rects the UI layout gives them.

#include "platform/desktop/Renderer2D.hpp"

namespace lh {
class Engine;
class Graphic;
}  // namespace lh

namespace lh::desktop {

/// The engine's UI draw list on the screen. Main thread only.
class UiDrawer {
public:
    /// How much darker a pressed button's image is drawn.
    static constexpr float kPressedShade = 0.78f;
    /// How much a pressed button's image shrinks about its centre.
    static constexpr float kPressedScale = 0.94f;

    /// Draws with `renderer`.
    explicit UiDrawer(Renderer2D& renderer) : m_renderer(renderer) {}

    /// Draws every live graphic under live canvases, back to front.
    void Draw(Engine& engine);
    /// Graphics drawn by the last Draw.
    int drawnCount() const { return m_drawn; }

private:
    void DrawImage(const lh::Image& image, const Rect& rect, float canvasScale, float shade);
    void DrawText(const lh::Text& text, const Rect& rect, float canvasScale);

    Renderer2D& m_renderer;
    int m_drawn = 0;
};

}  // namespace lh::desktop
