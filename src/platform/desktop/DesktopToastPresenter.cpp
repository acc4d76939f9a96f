/*
 * Forwards each toast, its text and length flag unchanged, to the overlay layer.
 */
#include "platform/desktop/DesktopToastPresenter.hpp"

#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {

void DesktopToastPresenter::Show(const std::string& text, bool isLong) {
    m_layer.ShowToast(text, isLong);
}
}  // namespace lh::desktop
