#pragma once
// Where simulated banners and MRECs appear: placeholders drawn by the desktop back-end where
// the ad views sit, or a headless record.

#include <cstdint>
#include <string>

#include "platform/sdk/sim/SimAdTypes.hpp"

namespace lh::sdk::sim {

/// One visible banner-type view.
struct BannerViewInfo {
    std::uint64_t viewId = 0;                      ///< stays the same while the view lives
    SimNetwork network = SimNetwork::AdMob;        ///< whose view
    SimFormat format = SimFormat::Banner;          ///< Banner or Mrec
    std::string adUnitId;                          ///< what it shows
    ViewAnchor anchor = ViewAnchor::BottomCenter;  ///< where it sits
    int width = 320;                               ///< density-independent pixels
    int height = 50;
    /// Text for the placeholder: the serving network and the ad's number.
    std::string label;
};

/// Places banner-type views on the screen.
class BannerPresenter {
public:
    /// Implementations are owned through this interface.
    virtual ~BannerPresenter() = default;
    /// Shows the view, or updates it when `info.viewId` is shown already (a refreshed ad, a
    /// new width). May be called from any thread; implementations must be thread-safe.
    virtual void ShowView(const BannerViewInfo& info) = 0;
    /// Takes the view off the screen; unknown ids are ignored. Any thread.
    virtual void RemoveView(std::uint64_t viewId) = 0;
};

}  // namespace lh::sdk::sim
