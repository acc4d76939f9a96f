/*
 * Passes the object and the engine's current screen size to UiWorld's layout to get the graphic's
 * screen rect.
 */
#include "platform/ui/Graphic.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {

std::optional<Rect> Graphic::ScreenRect() const {
    return UiWorld::ScreenRectOf(gameObject(), RenderWorld::Of(engine()).ScreenSize());
}

}  // namespace lh
