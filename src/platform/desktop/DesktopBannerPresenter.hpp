#pragma once
// Banner and MREC placeholders of the ad simulators, drawn by the overlay layer.

#include "platform/sdk/sim/BannerPresenter.hpp"

namespace lh::desktop {

class OverlayLayer;

/// Banner and MREC placeholders of the ad simulators, drawn by the overlay layer. Thread-safe: it
/// only queues requests on the layer.
class DesktopBannerPresenter final : public sdk::sim::BannerPresenter {
public:
    /// Shows on `layer`, which must outlive the presenter.
    explicit DesktopBannerPresenter(OverlayLayer& layer) : m_layer(layer) {}
    /// Shows or updates the placeholder of the view.
    void ShowView(const sdk::sim::BannerViewInfo& info) override;
    /// Takes the placeholder away.
    void RemoveView(std::uint64_t viewId) override;

private:
    OverlayLayer& m_layer;
};

}  // namespace lh::desktop
