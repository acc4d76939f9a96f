/*
 * Enters the adapters' common base in the type registry under the name AdNetworkBase.
 */
#include "ads/networks/AdsNetworksTypes.hpp"

#include "ads/networks/AdNetworkBase.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterAdsNetworksTypes(TypeRegistry& registry) {
    registry.Register<AdNetworkBase>("AdNetworkBase");
}

}  // namespace lh
