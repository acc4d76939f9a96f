/*
 * Turns a button press into a request for a rewarded ad under the scene's placement name. The
 * request carries a callback, and that callback, not the press, fires the event wired in the
 * scene.
 */
#include "ads/RewardedAdAdapter.hpp"

#include "ads/AdsManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RewardedAdAdapter::Register(TypeRegistry& registry) {
    registry.Register<RewardedAdAdapter>("RewardedAdAdapter")
        .Field("PlacementName", &RewardedAdAdapter::PlacementName)
        .Field("OnRewardComplete", &RewardedAdAdapter::OnRewardComplete)
        .Method("CallRewardedAd", &RewardedAdAdapter::CallRewardedAd);
}

void RewardedAdAdapter::CallRewardedAd() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Log::Error("RewardedAdAdapter on '" + gameObject().name() +
                   "': no ads manager; no rewarded ad is asked for");
        return;
    }
    // The reward may be paid after this scene is gone: the adapter is found again through a Ref.
    ads->ShowRewarded(
        [self = Ref<RewardedAdAdapter>(this)] {
            RewardedAdAdapter* adapter = self.Get();
            // Two separate cases end quietly here: the adapter no longer exists, or the scene has
            // wired no listener to the event.
            if (adapter && !adapter->OnRewardComplete.empty()) adapter->OnRewardComplete.Invoke();
        },
        PlacementName);
}

}  // namespace lh
