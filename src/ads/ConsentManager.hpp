#pragma once
// One consent request through Google's consent SDK (update the consent information, load the
// form when consent is required, show it with the game paused, report the outcome), and the
// kit's consent flags that the ad networks, Firebase's consent mode and the device report read.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/Ump.hpp"

namespace lh {

/// Static; its state belongs to the running engine (a new engine starts at the start values).
/// The consent SDK answers on threads of its own: the steps that only read the SDK and the
/// flags run there, the ones that pause the game and show the form run on the main thread
/// through the main-thread queue.
class ConsentManager {
public:
    /// Status and message of a finished request. It may run on a consent SDK thread: callers
    /// that touch scene objects hand that work to ThreadDispatcher::Enqueue.
    using ConsentCallback =
        std::function<void(sdk::ump::ConsentStatus status, std::string message)>;

    /// The class-wide state. Atomic because consent SDK threads and Firebase's start-up
    /// continuation read and write it beside the main thread.
    struct State {
        std::atomic<bool> IsFetching{false};
        std::atomic<bool> isPersonalized{true};
        std::atomic<bool> isEurArea{false};
    };

    /// A request of GatherConsent is running: from its start until its completion has run.
    static std::atomic<bool>& IsFetching();
    /// Ads may be personalised (start value true): AdMob's "npa" extra is "0", MAX is told the
    /// user consented, Firebase's storages are granted.
    static std::atomic<bool>& isPersonalized();
    /// The user is in the European area (start value false); read by the device report.
    static std::atomic<bool>& isEurArea();
    /// The same state, shared: what work on an SDK thread holds, since it may outlive the
    /// engine. Reach it on the main thread, use it anywhere.
    static std::shared_ptr<State> SharedState();

    /// True while the consent SDK's status is Unknown (or there is no consent SDK).
    static bool ConsentStillRequired();

    /// Main thread. Runs one consent request; when it ends the flags are read again from what
    /// the consent platform stored (ReadStoredConsent), then `onComplete(status, message)` runs,
    /// then IsFetching goes back to false. While a request runs, a new one returns false at once
    /// and its `onComplete` never runs; true when this request started. `debugConsent` does not
    /// change the request; `targetUnderAge` tags it as under the age of consent.
    static bool GatherConsent(bool debugConsent, bool targetUnderAge, ConsentCallback onComplete);

    /// Any thread. Sets the flags from the IAB TCF values the consent platform stored: the user
    /// is in the European area when IABTCF_gdprApplies is "1", and ads are personalised unless
    /// the GDPR applies without consent to purposes 1, 3 and 4 (store and access information,
    /// personalised advertising profile, personalised ads). Nothing stored leaves the flags
    /// as they are. When a flag changed, the ads manager hears it on the main thread
    /// (AdsManager::OnConsentChanged) and true is returned.
    static bool ReadStoredConsent(const sdk::Ump& ump, State& state);
    /// Main thread: ReadStoredConsent with the running engine's consent SDK and flags.
    static bool ReadStoredConsent();

    /// Message of a request that found consent not required, or already obtained.
    static constexpr const char* kNotRequiredMessage =
        "Consent has already been gathered or not required.";
    /// Message of a form that was shown and dismissed without an error.
    static constexpr const char* kShownMessage = "Consent showed successfully";
    /// Prefix of the message of a form that reported an error when dismissed.
    static constexpr const char* kShowFailedPrefix = "Failed to show consent form with error: ";
    /// Message of a form load that failed without an error of the SDK.
    static constexpr const char* kUnknownError = "unknown error";

private:
    static void ShowConsentForm(std::shared_ptr<sdk::ump::ConsentForm> form, sdk::Ump* ump,
                                ConsentCallback onComplete);
    static void UpdateConsentMode(const State& state);
};

}  // namespace lh
