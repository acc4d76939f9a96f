#pragma once
// The kit's start-up of Firebase Analytics and its consent mode: the revenue reports are sent
// only once this start-up has succeeded.

#include <atomic>

namespace lh {

/// Static; its state belongs to the running engine.
class FirebaseManager {
public:
    /// True once Firebase Analytics has been started; the revenue reports send nothing before.
    /// Atomic: the start-up continuation sets it on an SDK task thread. Reach it on the main
    /// thread; a continuation holds FirebaseReadiness::SharedFlag() instead.
    static std::atomic<bool>& hasInitialized();

    /// Main thread. Sets hasInitialized to false and asks the SDK to check its dependencies.
    /// When the check answers Available (on an SDK task thread), logs "Enabling firebase
    /// Analytics", switches collection on, hands over the consent choice and sets
    /// hasInitialized; any other answer is silent. Only the latest call's answer counts. No
    /// Firebase SDK: nothing happens.
    static void Initialize();

    /// Main thread. Hands the consent choice to Firebase: ad and analytics storage granted when
    /// ConsentManager::isPersonalized, denied otherwise, in one call.
    static void UpdateConsentStatus();

    /// The line written to the engine's log when the start-up succeeds.
    static constexpr const char* kEnablingLine = "Enabling firebase Analytics";
};

}  // namespace lh
