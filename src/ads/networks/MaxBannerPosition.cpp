/*
 * Converts banner positions in two ways: a switch turns a MAX position into its name, and a table
 * indexed by the AdMob value gives the matching MAX position. Both accept numbers outside their
 * enum.
 */
#include "ads/networks/MaxBannerPosition.hpp"

#include <array>

namespace lh {

namespace {

// Indexed by the AdViewPosition value.
constexpr std::array<MaxBannerPosition, 7> kFromAdViewPosition = {
    MaxBannerPosition::TopCenter,     // Top
    MaxBannerPosition::BottomCenter,  // Bottom
    MaxBannerPosition::TopLeft,       // TopLeft
    MaxBannerPosition::TopRight,      // TopRight
    MaxBannerPosition::BottomLeft,    // BottomLeft
    MaxBannerPosition::BottomRight,   // BottomRight
    MaxBannerPosition::Centered,      // Center
};

}  // namespace

std::string ToString(MaxBannerPosition position) {
    switch (position) {
        case MaxBannerPosition::TopLeft: return "TopLeft";
        case MaxBannerPosition::TopCenter: return "TopCenter";
        case MaxBannerPosition::TopRight: return "TopRight";
        case MaxBannerPosition::Centered: return "Centered";
        case MaxBannerPosition::CenterLeft: return "CenterLeft";
        case MaxBannerPosition::CenterRight: return "CenterRight";
        case MaxBannerPosition::BottomLeft: return "BottomLeft";
        case MaxBannerPosition::BottomCenter: return "BottomCenter";
        case MaxBannerPosition::BottomRight: return "BottomRight";
    }
    // Reached when no case matched, which an enum made by a cast allows: the value 12 comes back
    // as "12".
    return std::to_string(static_cast<int>(position));
}

MaxBannerPosition ToMaxBannerPosition(AdViewPosition position) {
    const int index = static_cast<int>(position);
    // The check must come before the lookup, because operator[] does not test its index. With
    // seven entries, 6 still reads the table, while 7 and -1 give BottomCenter.
    if (index < 0 || index >= static_cast<int>(kFromAdViewPosition.size()))
        return MaxBannerPosition::BottomCenter;
    return kFromAdViewPosition[static_cast<std::size_t>(index)];
}

}  // namespace lh
