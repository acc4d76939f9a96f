#pragma once
// Where an AdMob ad view sits on the screen.

#include <string>

namespace lh {

/// Position of an AdMob ad view, numbered as the AdMob SDK numbers them.
enum class AdViewPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

/// The member name; a value outside the enum gives its number in decimal.
std::string ToString(AdViewPosition position);

}  // namespace lh
