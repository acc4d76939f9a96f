/*
 * Maps each ad format to its member name; the switch has no default, so a value such as 9 falls
 * past it and comes back as "9".
 */
#include "ads/networks/AdFormat.hpp"

namespace lh {

std::string ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::MREC: return "MREC";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::AppOpen: return "AppOpen";
        case AdFormat::NativeAd: return "NativeAd";
        case AdFormat::RewardedInt: return "RewardedInt";
    }
    return std::to_string(static_cast<int>(format));
}

}  // namespace lh
