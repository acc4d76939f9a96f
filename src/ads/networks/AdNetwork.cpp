/*
 * Gives a network its member name as text: 1 becomes "Applovin", while an unlisted 7 becomes "7".
 */
#include "ads/networks/AdNetwork.hpp"

namespace lh {

std::string ToString(AdNetwork network) {
    switch (network) {
        case AdNetwork::Admob: return "Admob";
        case AdNetwork::Applovin: return "Applovin";
        case AdNetwork::ironSource: return "ironSource";
    }
    return std::to_string(static_cast<int>(network));
}

}  // namespace lh
