#include "ads/AdsTypes.hpp"

#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdsNetworksTypes.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterAdsTypes(TypeRegistry& registry) {
    RegisterAdsNetworksTypes(registry);
    registry.Register<ThreadDispatcher>("ThreadDispatcher");
}

}  // namespace lh
