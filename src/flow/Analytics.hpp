#pragma once
// The game's GameAnalytics start-up and its remote-configuration A/B read ("Menu" into the
// stored "LevelChange").

#include <string>

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// The first instance survives scene loads; later copies destroy their own object.
class Analytics final : public Behaviour {
public:
    /// Registers the type; the A/B read's delayed call is its only method.
    static void Register(TypeRegistry& registry);

    /// The shared instance of the running engine, or null.
    static Analytics* inst();
    /// Run the A/B read when the behaviour starts; false when an engine starts. The launch sets
    /// it on the first launch after install.
    static bool& isNewUser();

    /// How many times the A/B read has been retried.
    int rulesRecallTime = 0;
    /// The remote value last read; empty until a non-empty value arrives.
    std::string valSt;

    void Awake() override;
    void Start() override;

private:
    void AbTest();
    bool m_removed = false;  // a later copy that removes itself
};

}  // namespace lh
