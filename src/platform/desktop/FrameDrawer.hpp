#pragma once
// Internal to lh_desktop. One frame on the screen: the world through the main camera, the UI
// canvases over it, and the platform's overlays on top.

#include "platform/desktop/Renderer2D.hpp"
#include "platform/desktop/SpriteDrawer.hpp"
#include "platform/desktop/UiDrawer.hpp"

namespace lh {
class Engine;
}

namespace lh::desktop {

class OverlayLayer;

/// Draws whole frames of an engine. Main thread only.
class FrameDrawer {
public:
    /// Draws with `renderer`; `overlays` may be null.
    FrameDrawer(Renderer2D& renderer, OverlayLayer* overlays)
        : m_renderer(renderer), m_sprites(renderer), m_ui(renderer), m_overlays(overlays) {}

    /// Tells the engine the screen's size, then draws world, UI and overlays (not presented).
    void Draw(Engine& engine);
    /// The world's drawer.
    SpriteDrawer& sprites() { return m_sprites; }
    /// The UI's drawer.
    UiDrawer& ui() { return m_ui; }

private:
    Renderer2D& m_renderer;
    SpriteDrawer m_sprites;
    UiDrawer m_ui;
    OverlayLayer* m_overlays;
};

}  // namespace lh::desktop
