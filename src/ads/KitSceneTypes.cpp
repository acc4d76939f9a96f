/*
 * Passes one type registry to the Register function of eight kit behaviours in turn; each class
 * lists its own scene names, so a renamed field or button method is changed in that class and not
 * here.
 */
#include "ads/KitSceneTypes.hpp"

#include "ads/AppOpenAdapter.hpp"
#include "ads/DeveloperOnly.hpp"
#include "ads/EventSystemEnabler.hpp"
#include "ads/NoInternetPopup.hpp"
#include "ads/PrivacyPolicyBtn.hpp"
#include "ads/RewardedAdAdapter.hpp"
#include "ads/SplashPopup.hpp"
#include "ads/TestAds.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterKitSceneTypes(TypeRegistry& registry) {
    SplashPopup::Register(registry);
    PrivacyPolicyBtn::Register(registry);
    NoInternetPopup::Register(registry);
    AppOpenAdapter::Register(registry);
    RewardedAdAdapter::Register(registry);
    EventSystemEnabler::Register(registry);
    TestAds::Register(registry);
    DeveloperOnly::Register(registry);
}

}  // namespace lh
