/*
 * Both overloads end in UiWorld's layout of the object; the one without arguments first asks the
 * render world for the current screen size.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {

std::optional<Rect> RectTransform::ScreenRect(Vector2 screenSize) const {
    return UiWorld::ScreenRectOf(gameObject(), screenSize);
}

std::optional<Rect> RectTransform::ScreenRect() const {
    return ScreenRect(RenderWorld::Of(engine()).ScreenSize());
}

}  // namespace lh
