/*
 * Names a banner width; a value outside the switch, such as 4, becomes "4".
 */
#include "ads/networks/BannerWidth.hpp"

namespace lh {

std::string ToString(BannerWidth width) {
    switch (width) {
        case BannerWidth::Full: return "Full";
        case BannerWidth::Half: return "Half";
    }
    return std::to_string(static_cast<int>(width));
}

}  // namespace lh
