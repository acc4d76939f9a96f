#pragma once
// The AdsDemo scene's one behaviour: its button asks the ads manager for a rewarded ad, and
// each earned reward is counted and shown.

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Text;
class TypeRegistry;

/// Requests a rewarded ad on press; counts the rewards that come back on the main thread.
class RewardedDemoButton final : public Behaviour {
public:
    /// Registers the type, its fields and the button method.
    static void Register(TypeRegistry& registry);

    /// Where the count is written ("Rewards: N"); may be left empty.
    Ref<Text> rewardLabel;
    /// The placement name reported with the ad.
    std::string placement = "AdsDemo";
    /// Rewards earned since the scene started.
    int rewardsEarned = 0;
    /// When 0 or more, presses the button by itself this many seconds after the scene starts
    /// (unattended demos and screenshots); -1 waits for the player.
    float autoPressAfter = -1;

    void Start() override;

    /// Bound to the button: asks the ads manager for a rewarded ad.
    void OnRewardedButton();

private:
    void OnReward();
};

}  // namespace lh
