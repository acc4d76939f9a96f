/*
 * Hands banner views on to the overlay layer and keeps none itself; the view id ties a removal to
 * its view.
 */
#include "platform/desktop/DesktopBannerPresenter.hpp"

#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {

void DesktopBannerPresenter::ShowView(const sdk::sim::BannerViewInfo& info) {
    m_layer.ShowBanner(info);
}

void DesktopBannerPresenter::RemoveView(std::uint64_t viewId) { m_layer.RemoveBanner(viewId); }
}  // namespace lh::desktop
