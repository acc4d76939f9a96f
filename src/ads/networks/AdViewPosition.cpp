/*
 * Gives an ad view position its name for text output.
 */
#include "ads/networks/AdViewPosition.hpp"

namespace lh {

std::string ToString(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::Top: return "Top";
        case AdViewPosition::Bottom: return "Bottom";
        case AdViewPosition::TopLeft: return "TopLeft";
        case AdViewPosition::TopRight: return "TopRight";
        case AdViewPosition::BottomLeft: return "BottomLeft";
        case AdViewPosition::BottomRight: return "BottomRight";
        case AdViewPosition::Center: return "Center";
    }
    // The switch has no default, so a cast value such as 9 leaves it and comes back as "9".
    return std::to_string(static_cast<int>(position));
}

}  // namespace lh
