#pragma once
// Internal to lh_desktop. Draws the UI canvases over the world: images (plain, 9-slice,
// filled) and texts, at the rects the UI layout gives them, and a ring round the button that
// has the keyboard and gamepad focus.

#include <optional>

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

    /// Width of the focus ring's bright band, in canvas units (at least one pixel).
    static constexpr float kFocusRingWidth = 4.0f;
    /// Space between the focused button and the ring, in canvas units.
    static constexpr float kFocusRingGap = 3.0f;
    /// The ring's bright band.
    static constexpr Color kFocusRingColor{1.0f, 0.84f, 0.18f, 1.0f};
    /// A dark band of the same width outside the bright one, so the ring shows on light art too.
    static constexpr Color kFocusRingEdge{0.08f, 0.06f, 0.02f, 0.85f};

    /// Draws with `renderer`.
    explicit UiDrawer(Renderer2D& renderer) : m_renderer(renderer) {}

    /// Draws every live graphic under live canvases, back to front, then the focus ring.
    void Draw(Engine& engine);
    /// Graphics drawn by the last Draw.
    int drawnCount() const { return m_drawn; }

    /// Whether the last Draw drew a focus ring, and round which screen rect (the button's).
    const std::optional<Rect>& focusRing() const { return m_focusRing; }

private:
    void DrawFocusRing(Engine& engine, Vector2 screen);
    void DrawImage(const lh::Image& image, const Rect& rect, float canvasScale, float shade,
                   float alpha);
    void DrawText(const lh::Text& text, const Rect& rect, float canvasScale, float alpha);

    Renderer2D& m_renderer;
    int m_drawn = 0;
    std::optional<Rect> m_focusRing;
};

}  // namespace lh::desktop
