#pragma once
// The ad formats of the kit. Their member names travel as text inside analytics events.

#include <string>

namespace lh {

/// An ad format; the values are fixed.
enum class AdFormat {
    Banner = 0,        ///< anchored banner; its AdMob sample unit id also serves MRECs
    MREC = 1,          ///< medium rectangle, 300 x 250 on AdMob
    Interstitial = 2,  ///< full-screen interstitial
    Rewarded = 3,      ///< full-screen rewarded ad
    AppOpen = 4,       ///< AdMob app-open ad
    NativeAd = 5,      ///< only selects an AdMob sample unit id; never loaded
    RewardedInt = 6,   ///< an interstitial shown in place of a rewarded ad
};

/// The member name ("Banner", "MREC", "RewardedInt" ...); a value outside the enum gives its
/// number in decimal.
std::string ToString(AdFormat format);

}  // namespace lh
