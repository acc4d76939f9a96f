/*
 * Walks the engine's UI draw list in order and turns each graphic into renderer calls, adjusting
 * its rect, shade and alpha first. Draw finds the button that owns the graphic and the scale of
 * its canvas, then hands images to DrawImage and texts to DrawText. The focus ring comes last, so
 * it lies over the graphics. Rects are in screen pixels with y growing upwards. Between calls only
 * the drawn count and the ringed rect are kept, and each Draw starts both afresh.
 */
#include "platform/desktop/UiDrawer.hpp"

#include <cmath>
#include <unordered_map>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh::desktop {

namespace {

/// The live button a graphic belongs to (on its object or above it, inside its canvas).
const Button* OwningButton(const GameObject& object) {
    // The button test comes before the canvas test, so a button on the canvas object itself still
    // counts. A button that isn't live is passed over and the search goes on upwards.
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const Button* b = o->GetComponent<Button>(); b && b->IsLive()) return b;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Each canvas met on the way up replaces the last, so the outermost one gives the scale of nested
// canvases too.
float CanvasScale(const GameObject& object, Vector2 screen) {
    const Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root ? root->ScaleFactorFor(screen) : 1.0f;
}

// With centre 100 and k 0.94, a rect at x 50 and 100 wide moves to x 53 and is 94 wide.
Rect ScaleAbout(const Rect& r, Vector2 centre, float k) {
    return {centre.x + (r.x - centre.x) * k, centre.y + (r.y - centre.y) * k, r.width * k,
            r.height * k};
}

}  // namespace

void UiDrawer::Draw(Engine& engine) {
    m_drawn = 0;
    Vector2 screen = m_renderer.OutputSize();
    // Keeps each held button's rect for this call, so its background and label shrink about the
    // same centre.
    std::unordered_map<const Button*, Rect> pressedRects;
    for (const UiDrawItem& item : UiWorld::Of(engine).DrawList()) {
        const GameObject& object = item.graphic->gameObject();
        Rect rect = item.rect;
        float shade = 1;
        if (const Button* button = OwningButton(object); button && button->pressCount() > 0) {
            // A held button sinks a little: its whole content shrinks about its centre.
            auto it = pressedRects.find(button);
            // A button without a screen rect falls back to that of its first graphic in the list,
            // which its later graphics then share.
            if (it == pressedRects.end())
                it =
                    pressedRects
                        .emplace(button,
                                 UiWorld::ScreenRectOf(button->gameObject(), screen).value_or(rect))
                        .first;
            rect = ScaleAbout(rect, it->second.center(), kPressedScale);
            shade = kPressedShade;
        }
        float scale = CanvasScale(object, screen);
        if (auto* image = dynamic_cast<const lh::Image*>(item.graphic)) {
            DrawImage(*image, rect, scale, shade, item.alpha);
            ++m_drawn;
        } else if (auto* text = dynamic_cast<const lh::Text*>(item.graphic)) {
            // The shade isn't passed on: a held button's text moves with the shrunken rect but
            // keeps its colour.
            DrawText(*text, rect, scale, item.alpha);
            ++m_drawn;
        }
    }
    DrawFocusRing(engine, screen);
}

void UiDrawer::DrawFocusRing(Engine& engine, Vector2 screen) {
    // Cleared before the early returns, so a frame without focus doesn't report the previous ring.
    m_focusRing.reset();
    EventSystem* system = EventSystem::current(engine);
    Button* focus = system && system->HandlesInput() ? system->focused() : nullptr;
    if (!focus) return;
    std::optional<Rect> rect = UiWorld::Of(engine).FocusRectOf(*focus);
    if (!rect) return;  // gone since the input was handled; the event system drops it next
    float scale = CanvasScale(focus->gameObject(), screen);
    float width = std::max(1.0f, kFocusRingWidth * scale);
    float gap = kFocusRingGap * scale;
    auto grow = [&](float by) {
        return Rect{rect->x - by, rect->y - by, rect->width + 2 * by, rect->height + 2 * by};
    };
    // At scale 1 the bright outline is grown by 3 + 4 = 7 pixels and the dark one by 3 + 8 = 11,
    // one band width further out.
    m_renderer.OutlineRect(grow(gap + 2 * width), kFocusRingEdge, width);
    m_renderer.OutlineRect(grow(gap + width), kFocusRingColor, width);
    m_focusRing = rect;
}

void UiDrawer::DrawImage(const lh::Image& image, const Rect& rect, float canvasScale, float shade,
                         float alpha) {
    Color tint{image.color.r * shade, image.color.g * shade, image.color.b * shade,
               image.color.a * alpha};
    if (tint.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    const Sprite* sprite = image.sprite.get();
    Rect r = rect;
    if (sprite && image.preserveAspect) {
        Vector2 size = sprite->pixelSize();
        // The smaller ratio makes the whole sprite fit: 100 x 50 in a 200 x 200 rect gives k =
        // min(2, 4) = 2, so 200 x 100, centred with 50 left below and above.
        float k = std::min(rect.width / size.x, rect.height / size.y);
        r = {rect.x + (rect.width - size.x * k) / 2, rect.y + (rect.height - size.y * k) / 2,
             size.x * k, size.y * k};
    }
    if (image.type == lh::Image::Type::Filled) {
        float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        using Method = lh::Image::FillMethod;
        if (image.fillMethod == Method::Horizontal || image.fillMethod == Method::Vertical) {
            bool horizontal = image.fillMethod == Method::Horizontal;
            bool fromEnd = image.fillOrigin == 1;  // right, or top
            // In fractions of the full picture, from its lower left. An amount of 0.25 from the
            // right gives x 0.75 and width 0.25, so the art is cut off, not squeezed.
            Rect part{0, 0, 1, 1};
            if (horizontal) {
                part.width = amount;
                part.x = fromEnd ? 1 - amount : 0;
            } else {
                part.height = amount;
                part.y = fromEnd ? 1 - amount : 0;
            }
            if (!sprite) {
                m_renderer.FillRect({r.x + part.x * r.width, r.y + part.y * r.height,
                                     part.width * r.width, part.height * r.height},
                                    tint);
                return;
            }
            m_renderer.DrawImagePart(sprite->imagePath(), r, part, tint);
            return;
        }
        // The remaining fill methods go round a point; an empty path stands for no sprite. Filled
        // images return here, so a sprite's border has no effect on them.
        m_renderer.DrawRadial(sprite ? sprite->imagePath() : std::filesystem::path(), r, tint,
                              image.fillMethod, amount, image.fillOrigin, image.fillClockwise);
        return;
    }
    if (!sprite) {
        m_renderer.FillRect(r, tint);
        return;
    }
    if (sprite->border().IsSet()) {
        m_renderer.DrawNineSlice(sprite->imagePath(), r, sprite->border(), canvasScale, tint);
        return;
    }
    m_renderer.DrawImage(sprite->imagePath(), r, tint);
}

void UiDrawer::DrawText(const lh::Text& text, const Rect& rect, float canvasScale, float alpha) {
    // The objects' own scales (a title that grows in and pulses) scale the glyphs too.
    float scale = 1;
    // Stops below the canvas, whose own scale is already in canvasScale. Only the y scale counts,
    // and its absolute value keeps a flipped object's text size positive.
    for (const GameObject* o = &text.gameObject(); o && !o->GetComponent<Canvas>(); o = o->parent())
        scale *= std::fabs(o->transform().LocalScale().y);
    // Rounded to whole pixels: size 30 at canvas scale 1.25 is 37.5, which becomes 38.
    int pixels = static_cast<int>(std::lround(text.fontSize * canvasScale));
    Color color = text.color;
    color.a *= alpha;
    m_renderer.DrawText(text.text, pixels, color, rect, text.alignment, true, text.font,
                        scale);
}

}  // namespace lh::desktop
