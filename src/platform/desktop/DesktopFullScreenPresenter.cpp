/*
 * Passes a full-screen ad request on to the overlay layer along with its close callback, and keeps
 * neither of them here.
 */
#include "platform/desktop/DesktopFullScreenPresenter.hpp"

#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {

void DesktopFullScreenPresenter::Present(const sdk::sim::FullScreenAdRequest& request,
                                         std::function<void(sdk::sim::FullScreenOutcome)> closed) {
    m_layer.PresentFullScreen(request, std::move(closed));
}
}  // namespace lh::desktop
