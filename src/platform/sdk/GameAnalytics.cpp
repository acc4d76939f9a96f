/*
 * Maps a progression status to a string literal, so the view never dangles.
 */
#include "platform/sdk/GameAnalytics.hpp"

namespace lh::sdk::gameanalytics {

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined: return "Undefined";
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // A number cast from outside 0 to 3 ends here.
    return "Undefined";
}

}  // namespace lh::sdk::gameanalytics
