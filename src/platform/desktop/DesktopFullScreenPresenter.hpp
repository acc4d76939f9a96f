#pragma once
// Interstitial, rewarded and app-open ads of the ad simulators, drawn by the overlay layer.

#include "platform/sdk/sim/FullScreenPresenter.hpp"

namespace lh::desktop {

class OverlayLayer;

/// Interstitial, rewarded and app-open ads of the ad simulators, drawn by the overlay layer.
/// Thread-safe: it only queues requests on the layer.
class DesktopFullScreenPresenter final : public sdk::sim::FullScreenPresenter {
public:
    /// Shows on `layer`, which must outlive the presenter.
    explicit DesktopFullScreenPresenter(OverlayLayer& layer) : m_layer(layer) {}
    /// Shows the ad; `closed` runs on the main thread when the user has closed it.
    void Present(const sdk::sim::FullScreenAdRequest& request,
                 std::function<void(sdk::sim::FullScreenOutcome)> closed) override;

private:
    OverlayLayer& m_layer;
};

}  // namespace lh::desktop
