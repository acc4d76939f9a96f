#pragma once
// Width of the anchored banner.

#include <string>

namespace lh {

/// Width of the anchored banner, chosen on the ads manager. On AdMob Half asks for an adaptive
/// banner 320 wide and Full for one as wide as the screen; on MAX Half narrows the banner to 320
/// in landscape only.
enum class BannerWidth {
    Full = 0,
    Half = 1,
};

/// The member name; a value outside the enum gives its number in decimal.
std::string ToString(BannerWidth width);

}  // namespace lh
