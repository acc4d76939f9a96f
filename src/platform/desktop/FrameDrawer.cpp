/*
 * Draws a frame from back to front, so that each layer covers the one before it.
 */
#include "platform/desktop/FrameDrawer.hpp"

#include "platform/core/Engine.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh::desktop {

void FrameDrawer::Draw(Engine& engine) {
    m_renderer.BeginFrame();
    Vector2 size = m_renderer.OutputSize();
    RenderWorld& world = RenderWorld::Of(engine);
    // Done before the sprites and UI are drawn, so a resized window takes effect in the same
    // frame.
    if (world.ScreenSize() != size)
        world.SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
    m_sprites.Draw(engine);
    m_ui.Draw(engine);
    if (m_overlays) m_overlays->Draw(m_renderer);
}

}  // namespace lh::desktop
