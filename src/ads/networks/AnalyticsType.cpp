/*
 * Names a custom event's kind; a value outside the switch, such as 5, becomes "5".
 */
#include "ads/networks/AnalyticsType.hpp"

namespace lh {

std::string ToString(AnalyticsType type) {
    switch (type) {
        case AnalyticsType::Extras: return "Extras";
        case AnalyticsType::GameData: return "GameData";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace lh
