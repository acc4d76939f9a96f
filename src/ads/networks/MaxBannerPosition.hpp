#pragma once
// Where a MAX banner view sits, and how an AdMob position translates to it.

#include <string>

#include "ads/networks/AdViewPosition.hpp"

namespace lh {

/// Position of a MAX banner view, numbered as the MAX SDK numbers them.
enum class MaxBannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

/// The member name; a value outside the enum gives its number in decimal.
std::string ToString(MaxBannerPosition position);

/// The MAX position that stands for an AdMob one (Top gives TopCenter, Center gives Centered);
/// any value outside Top..Center, negative ones included, gives BottomCenter.
MaxBannerPosition ToMaxBannerPosition(AdViewPosition position);

}  // namespace lh
