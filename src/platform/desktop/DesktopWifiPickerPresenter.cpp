/*
 * Forwards each request to open the picker to the overlay layer.
 */
#include "platform/desktop/DesktopWifiPickerPresenter.hpp"

#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {

void DesktopWifiPickerPresenter::Open() { m_layer.OpenWifiPicker(); }
}  // namespace lh::desktop
