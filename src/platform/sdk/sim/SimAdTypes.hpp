#pragma once
// Names the simulated ad service uses for the two ad networks and their formats.

#include <string_view>

namespace lh::sdk::sim {

/// The ad network an SDK simulator stands for.
enum class SimNetwork { AdMob, Max };

/// An ad format as the ad service simulates it; the MAX MREC is a banner-type view.
enum class SimFormat { Banner, Mrec, Interstitial, Rewarded, AppOpen };

/// "AdMob" or "MAX".
std::string_view SimNetworkName(SimNetwork network);
/// "banner", "mrec", "interstitial", "rewarded" or "appOpen" (the keys of the settings file).
std::string_view SimFormatName(SimFormat format);

/// Where a banner-type view sits on the screen.
enum class ViewAnchor {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

}  // namespace lh::sdk::sim
