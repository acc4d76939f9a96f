#pragma once
// On a button that pays through a rewarded ad (revive, double coins, unlock a hand). Where no
// rewarded ad can be asked for, because the low-memory switch turned the ads manager off or
// the scene has none, the button hides itself instead of taking presses that do nothing.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Hides its object while rewarded ads are unavailable. Main thread only.
class RewardedAdButton final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// True when a rewarded ad can be asked for: an ads manager runs and is switched on.
    static bool RewardedAdsAvailable();

    /// Hides the button when rewarded ads are unavailable.
    void OnEnable() override;
};

}  // namespace lh
