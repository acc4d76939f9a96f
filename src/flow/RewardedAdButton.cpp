#include "flow/RewardedAdButton.hpp"

#include "ads/AdsManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RewardedAdButton::Register(TypeRegistry& registry) {
    registry.Register<RewardedAdButton>("RewardedAdButton");
}

bool RewardedAdButton::RewardedAdsAvailable() {
    // The low-memory switch deactivates the ads manager's object; the manager then never
    // starts its networks and a request would show nothing and pay nothing.
    const AdsManager* ads = AdsManager::Instance();
    return ads && ads->isActiveAndEnabled();
}

void RewardedAdButton::OnEnable() {
    if (RewardedAdsAvailable()) return;
    Log::Debug("rewarded ads are off; hiding the reward button \"" + gameObject().Path() + "\"");
    gameObject().SetActive(false);
}

}  // namespace lh
