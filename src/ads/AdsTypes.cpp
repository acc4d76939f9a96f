/*
 * Fills the registry it is handed with the kit's behaviour types, the ad-network layer's first,
 * and keeps no state of its own.
 */
#include "ads/AdsTypes.hpp"

#include "ads/AdsManager.hpp"
#include "ads/ConsentPreferences.hpp"
#include "ads/KitInspector.hpp"
#include "ads/RewardedDemoButton.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/UmpManager.hpp"
#include "ads/networks/AdNetworkAdmob.hpp"
#include "ads/networks/AdNetworkAppLovin.hpp"
#include "ads/networks/AdsNetworksTypes.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterAdsTypes(TypeRegistry& registry) {
    RegisterAdsNetworksTypes(registry);
    // These two are registered by name alone; the types below go through their own Register, which
    // can also add scene fields and button methods, as AdsManager's does.
    registry.Register<ThreadDispatcher>("ThreadDispatcher");
    registry.Register<AdNetworkAdmob>("AdNetworkAdmob");
    AdNetworkAppLovin::Register(registry);
    AdsManager::Register(registry);
    KitInspector::Register(registry);
    RewardedDemoButton::Register(registry);
    ConsentPreferences::Register(registry);
    UmpManager::Register(registry);
}

}  // namespace lh
