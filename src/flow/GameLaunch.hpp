#pragma once
// What the game does once per run at launch, in the start-up scene: decides whether this is a
// new user (the first launch after install, before the menu ever seeded the coin balance) for
// the A/B read of Analytics, and starts the kit's Firebase start-up so that paid impressions
// reach the revenue reports.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Launch-time decisions; a second start-up scene load in the same run changes nothing.
class GameLaunch final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// True once a GameLaunch of the running engine has run its launch steps.
    static bool HasLaunched();

    /// Runs before any Start, so Analytics sees isNewUser before its first frame.
    void Awake() override;
};

}  // namespace lh
