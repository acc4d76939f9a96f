#pragma once
// Placement of a UI element inside its parent's rectangle: anchors, pivot, size and offset.

#include <optional>

#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace lh {

/// An axis-aligned rectangle; for screen rects in pixels with the origin at the bottom-left.
struct Rect {
    /// Bottom-left corner and size.
    float x = 0, y = 0, width = 0, height = 0;
    /// Bottom-left corner.
    Vector2 min() const { return {x, y}; }
    /// Top-right corner.
    Vector2 max() const { return {x + width, y + height}; }
    /// Middle point.
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    /// Left and bottom edges inside, right and top edges outside.
    bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    /// Same corner and size.
    bool operator==(const Rect&) const = default;
};

/// Where a UI element sits, in canvas units. The anchors mark a region of the parent's rect
/// (fractions, 0,0 bottom-left); the element's size is that region's size plus sizeDelta, and
/// its pivot sits at the anchors' reference point (blended by the pivot) plus anchoredPosition.
/// Of the object's Transform only the local scale applies, about the pivot, to the element and
/// everything below it. An object under a canvas without a RectTransform fills its parent.
class RectTransform : public Component {
public:
    /// Bottom-left of the anchors' region, as fractions of the parent's rect.
    Vector2 anchorMin{0.5f, 0.5f};
    /// Top-right of the anchors' region.
    Vector2 anchorMax{0.5f, 0.5f};
    /// Fractions of the element's own size, 0,0 bottom-left.
    Vector2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchors' reference point, in canvas units.
    Vector2 anchoredPosition;
    /// Size beyond the anchors' region, in canvas units (the size when both anchors coincide).
    Vector2 sizeDelta{100, 100};

    /// The element's rect in screen pixels for a screen of `screenSize` pixels; empty when the
    /// object is not under a Canvas.
    std::optional<Rect> ScreenRect(Vector2 screenSize) const;
    /// ScreenRect for the current screen size.
    std::optional<Rect> ScreenRect() const;
};

}  // namespace lh
