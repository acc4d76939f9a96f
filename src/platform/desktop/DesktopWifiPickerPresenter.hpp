#pragma once
// The emulated Wi-Fi picker, drawn by the overlay layer.

#include "platform/java/WifiPickerPresenter.hpp"

namespace lh::desktop {

class OverlayLayer;

/// The emulated Wi-Fi picker, drawn by the overlay layer. Thread-safe: it only queues requests on
/// the layer.
class DesktopWifiPickerPresenter final : public java::WifiPickerPresenter {
public:
    /// Shows on `layer`, which must outlive the presenter.
    explicit DesktopWifiPickerPresenter(OverlayLayer& layer) : m_layer(layer) {}
    /// Opens the picker stand-in on the overlay layer.
    void Open() override;

private:
    OverlayLayer& m_layer;
};

}  // namespace lh::desktop
