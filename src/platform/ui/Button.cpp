/*
 * Counts the presses holding a button and runs its bound calls; the count stops at 0 because
 * disabling may already have cleared it.
 */
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace lh {

bool Button::Press() {
    if (!IsLive() || !interactable) return false;
    ++m_presses;
    onPress.Invoke();
    return true;
}

void Button::CancelPress() { m_presses = std::max(0, m_presses - 1); }

void Button::Release(bool overButton) {
    m_presses = std::max(0, m_presses - 1);
    onRelease.Invoke();
    if (overButton && interactable && IsLive()) onClick.Invoke();
}

}  // namespace lh
