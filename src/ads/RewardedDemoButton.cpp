/*
 * Asks for a rewarded ad on a button press, or by itself after a delay, and counts the rewards
 * that come back. Both ways lead through OnRewardedButton, whose callback reaches OnReward if the
 * behaviour still exists.
 */
#include "ads/RewardedDemoButton.hpp"

#include "ads/AdsManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void RewardedDemoButton::Register(TypeRegistry& registry) {
    registry.Register<RewardedDemoButton>("RewardedDemoButton")
        .Field("rewardLabel", &RewardedDemoButton::rewardLabel)
        .Field("placement", &RewardedDemoButton::placement)
        .Field("autoPressAfter", &RewardedDemoButton::autoPressAfter)
        .Method("OnRewardedButton", &RewardedDemoButton::OnRewardedButton);
}

void RewardedDemoButton::Start() {
    // A value of 0 still schedules a press, with no delay; the default of -1 schedules none.
    if (autoPressAfter >= 0) Invoke("OnRewardedButton", autoPressAfter);
}

void RewardedDemoButton::OnRewardedButton() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Log::Error("RewardedDemoButton on '" + gameObject().name() +
                   "': no ads manager in the scene; no rewarded ad is asked for");
        return;
    }
    // The reward may come after this scene is gone: it finds the behaviour through a Ref.
    ads->ShowRewarded(
        [self = Ref<RewardedDemoButton>(this)] {
            if (RewardedDemoButton* button = self.Get()) button->OnReward();
        },
        placement);
}

void RewardedDemoButton::OnReward() {
    // Counted before the label is looked up, so the first reward reads "Rewards: 1" and an empty
    // label loses no count.
    ++rewardsEarned;
    if (Text* label = rewardLabel.Get()) label->text = "Rewards: " + std::to_string(rewardsEarned);
}

}  // namespace lh
