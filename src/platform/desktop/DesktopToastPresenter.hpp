#pragma once
// Toasts of the emulated Android classes, drawn by the overlay layer.

#include "platform/java/ToastPresenter.hpp"

namespace lh::desktop {

class OverlayLayer;

/// Toasts of the emulated Android classes, drawn by the overlay layer. Thread-safe: it only queues
/// requests on the layer.
class DesktopToastPresenter final : public java::ToastPresenter {
public:
    /// Shows on `layer`, which must outlive the presenter.
    explicit DesktopToastPresenter(OverlayLayer& layer) : m_layer(layer) {}
    /// Queues the toast on the overlay layer.
    void Show(const std::string& text, bool isLong) override;

private:
    OverlayLayer& m_layer;
};

}  // namespace lh::desktop
