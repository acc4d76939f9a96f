#pragma once
// Unlocks a hand by a rewarded ad. Sits on a hand button of the menu; the button object's name is
// its hand index in decimal.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Rewarded unlock of one hand. Main thread only (the reward arrives on the main thread).
class RewardedVideoAdCaller : public Behaviour {
public:
    /// Seconds during which a second request is ignored.
    static constexpr float kClickGuard = 1.5f;

    /// Registers the type, its field and its methods.
    static void Register(TypeRegistry& registry);

    /// A rewarded-ad request was made less than kClickGuard seconds ago.
    bool checkclick = false;

    /// Hides the lock badge when the hand is owned.
    void Awake() override;
    /// Asks for a rewarded ad whose reward is VideoWatches.
    void WatchRewardedVideo();
    /// The reward: the hand is owned from now on and selected in the menu.
    void VideoWatches();
    /// Accepts requests again.
    void ClickOff();
};

}  // namespace lh
