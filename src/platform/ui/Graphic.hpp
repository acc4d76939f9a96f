#pragma once
// What every drawn UI element has: a colour and whether it catches pointers.

#include <optional>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {

/// Base of drawn UI elements. Drawn while live and under a live canvas; fills its
/// RectTransform's rect.
class Graphic : public Behaviour {
public:
    /// Tint of the element.
    Color color;
    /// Catches pointers: a press on it goes to the nearest button at or above it, and it hides
    /// whatever lies behind it from the pointer.
    bool raycastTarget = true;

    /// The element's rect in screen pixels; empty when it is not under a Canvas.
    std::optional<Rect> ScreenRect() const;

protected:
    Graphic() = default;
};

}  // namespace lh
