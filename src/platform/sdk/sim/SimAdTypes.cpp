/*
 * Maps the simulator's network and format enumerators to fixed text; the views point to string
 * literals and stay valid.
 */
#include "platform/sdk/sim/SimAdTypes.hpp"

namespace lh::sdk::sim {

std::string_view SimNetworkName(SimNetwork network) {
    return network == SimNetwork::AdMob ? "AdMob" : "MAX";
}

std::string_view SimFormatName(SimFormat format) {
    switch (format) {
        case SimFormat::Banner: return "banner";
        case SimFormat::Mrec: return "mrec";
        case SimFormat::Interstitial: return "interstitial";
        case SimFormat::Rewarded: return "rewarded";
        case SimFormat::AppOpen: return "appOpen";
    }
    // Reached only by a value outside the enumerators.
    return "banner";
}

}  // namespace lh::sdk::sim
