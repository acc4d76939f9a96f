/*
 * Passes the request for a consent form on to the overlay layer, giving up its callback with it.
 */
#include "platform/desktop/DesktopConsentFormPresenter.hpp"

#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {

void DesktopConsentFormPresenter::Present(
    std::function<void(sdk::sim::ConsentFormAnswer)> answered) {
    m_layer.PresentConsentForm(std::move(answered));
}
}  // namespace lh::desktop
