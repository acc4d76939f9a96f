#pragma once
// The consent form of the consent simulator, drawn by the overlay layer.

#include "platform/sdk/sim/ConsentFormPresenter.hpp"

namespace lh::desktop {

class OverlayLayer;

/// The consent form of the consent simulator, drawn by the overlay layer. Thread-safe: it only
/// queues requests on the layer.
class DesktopConsentFormPresenter final : public sdk::sim::ConsentFormPresenter {
public:
    /// Shows on `layer`, which must outlive the presenter.
    explicit DesktopConsentFormPresenter(OverlayLayer& layer) : m_layer(layer) {}
    /// Shows the form; `answered` runs on the main thread with the user's answer.
    void Present(std::function<void(sdk::sim::ConsentFormAnswer)> answered) override;

private:
    OverlayLayer& m_layer;
};

}  // namespace lh::desktop
