/*
 * Turns a pointer's down and up into at most one button press for the overlays built on this base,
 * and finds buttons by id.
 */
#include "platform/desktop/ModalOverlay.hpp"

#include <algorithm>
#include <stdexcept>

namespace lh::desktop {

void ModalOverlay::PointerDown(Vector2 point) {
    for (OverlayButton& b : m_buttons) b.held = b.visible && b.rect.Contains(point);
}

void ModalOverlay::PointerUp(Vector2 point) {
    // A copy, so the id stays valid if Press changes the buttons; where held buttons overlap, the
    // last in the list wins.
    std::string pressed;
    for (OverlayButton& b : m_buttons) {
        if (b.held && b.visible && b.rect.Contains(point)) pressed = b.id;
        b.held = false;
    }
    if (!pressed.empty() && !m_finished) Press(pressed);
}

OverlayButton& ModalOverlay::Button(const std::string& id) {
    auto it = std::find_if(m_buttons.begin(), m_buttons.end(),
                           [&](const OverlayButton& b) { return b.id == id; });
    if (it == m_buttons.end()) throw std::logic_error("overlay has no button " + id);
    return *it;
}

const OverlayButton& ModalOverlay::Button(const std::string& id) const {
    return const_cast<ModalOverlay*>(this)->Button(id);
}

}  // namespace lh::desktop
