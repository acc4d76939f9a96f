#pragma once
// Lets a button request a rewarded ad and fires a reward event wired in the scene.

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/CallList.hpp"

namespace lh {

class TypeRegistry;

/// Main thread only; the reward arrives through the ads manager on the main thread.
class RewardedAdAdapter final : public Behaviour {
public:
    /// Registers the type, its scene fields and its button method.
    static void Register(TypeRegistry& registry);

    /// Placement name passed with the request.
    std::string PlacementName;
    /// Fired when the reward is paid; its listeners are wired in the scene.
    CallList OnRewardComplete;

    /// Bound to a button: asks the ads manager for a rewarded ad.
    void CallRewardedAd();
};

}  // namespace lh
