/*
 * Gives a consent status its name as a view of static text.
 */
#include "platform/sdk/Ump.hpp"

namespace lh::sdk::ump {

std::string_view ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::Obtained: return "Obtained";
    }
    // A cast 4 matches no case and reads as Unknown.
    return "Unknown";
}

}  // namespace lh::sdk::ump
