#include "ads/ConsentManager.hpp"

#include <exception>
#include <utility>

#include "ads/AdsManager.hpp"
#include "ads/MonetizationLogger.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

using sdk::ump::ConsentStatus;
using sdk::ump::FormError;

namespace {

struct ConsentManagerService final : EngineService {
    std::shared_ptr<ConsentManager::State> state = std::make_shared<ConsentManager::State>();
};

ConsentManager::State& StateOfEngine() {
    return *Engine::Current().Service<ConsentManagerService>().state;
}

// The kit's logger line. A broken Java bridge must not end a consent request half-way (on an
// SDK thread it would end the SDK's thread), so its failure goes to the engine's log instead.
void KitLog(const std::string& line) {
    try {
        MonetizationLogger::Log(line);
    } catch (const std::exception& e) {
        Log::Error("ConsentManager: the kit's logger refused \"" + line + "\": " + e.what());
    }
}

const char* TrueOrFalse(bool value) { return value ? "True" : "False"; }

// TCF purposes personalised ads need, numbered from 1: store and access information on the
// device, create a personalised ads profile, select personalised ads.
constexpr std::size_t kPersonalisedAdPurposes[] = {1, 3, 4};

bool ConsentsToPurpose(const std::string& consents, std::size_t purpose) {
    return consents.size() >= purpose && consents[purpose - 1] == '1';
}

}  // namespace

std::atomic<bool>& ConsentManager::IsFetching() { return StateOfEngine().IsFetching; }

std::atomic<bool>& ConsentManager::isPersonalized() { return StateOfEngine().isPersonalized; }

std::atomic<bool>& ConsentManager::isEurArea() { return StateOfEngine().isEurArea; }

std::shared_ptr<ConsentManager::State> ConsentManager::SharedState() {
    return Engine::Current().Service<ConsentManagerService>().state;
}

bool ConsentManager::ConsentStillRequired() {
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    return !ump || ump->GetConsentStatus() == ConsentStatus::Unknown;
}

bool ConsentManager::ReadStoredConsent(const sdk::Ump& ump, State& state) {
    const std::optional<std::string> applies = ump.GetTcfValue(sdk::ump::kTcfGdprApplies);
    if (!applies) return false;
    const bool eurArea = *applies == "1";
    bool personalized = true;
    if (eurArea) {
        const std::string consents = ump.GetTcfValue(sdk::ump::kTcfPurposeConsents).value_or("");
        for (std::size_t purpose : kPersonalisedAdPurposes)
            personalized = personalized && ConsentsToPurpose(consents, purpose);
    }
    const bool areaChanged = state.isEurArea.exchange(eurArea) != eurArea;
    const bool personalizedChanged = state.isPersonalized.exchange(personalized) != personalized;
    const bool changed = areaChanged || personalizedChanged;
    if (changed) {
        ThreadDispatcher::Enqueue([] {
            if (AdsManager* ads = AdsManager::Instance()) ads->OnConsentChanged();
        });
    }
    return changed;
}

bool ConsentManager::ReadStoredConsent() {
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    return ump && ReadStoredConsent(*ump, StateOfEngine());
}

bool ConsentManager::GatherConsent(bool /*debugConsent*/, bool targetUnderAge,
                                   ConsentCallback onComplete) {
    std::shared_ptr<State> state = SharedState();
    if (state->IsFetching.exchange(true)) return false;
    sdk::Ump* ump = sdk::SdkServices::Current().ump;

    // The flags follow the outcome before the caller hears it; the caller's callback before the
    // request is over: a caller that asks again from inside its callback is still turned away.
    ConsentCallback completion = [state, ump, onComplete = std::move(onComplete)](
                                     ConsentStatus status, std::string message) {
        if (ump) ReadStoredConsent(*ump, *state);
        if (onComplete) onComplete(status, std::move(message));
        state->IsFetching = false;
    };

    KitLog("Fetching Consent");

    if (!ump) {
        Log::Warning("ConsentManager: no consent SDK; the consent request ends at once");
        completion(ConsentStatus::Unknown, "The consent SDK is unavailable");
        return true;
    }

    sdk::ump::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = targetUnderAge;

    // Consent SDK thread from here on: only the SDK, the shared state and the logs.
    ump->Update(request, [state, ump, completion](std::optional<FormError> error) {
        if (error) {
            completion(ump->GetConsentStatus(), error->message);
            return;
        }
        if (ump->GetConsentStatus() != ConsentStatus::Required) {
            ReadStoredConsent(*ump, *state);
            UpdateConsentMode(*state);
            completion(ump->GetConsentStatus(), kNotRequiredMessage);
            return;
        }
        ump->LoadConsentForm([ump, completion](std::shared_ptr<sdk::ump::ConsentForm> form,
                                               std::optional<FormError> loadError) {
            if (form) {
                ShowConsentForm(std::move(form), ump, completion);
                return;
            }
            completion(ump->GetConsentStatus(), loadError ? loadError->message : kUnknownError);
        });
    });
    return true;
}

void ConsentManager::ShowConsentForm(std::shared_ptr<sdk::ump::ConsentForm> form, sdk::Ump* ump,
                                     ConsentCallback onComplete) {
    // The time scale and the form belong to the main thread; the SDK answered elsewhere.
    ThreadDispatcher::Enqueue([form = std::move(form), ump, onComplete] {
        Time::SetTimeScale(0);
        form->Show([ump, onComplete](std::optional<FormError> error) {
            std::string message =
                error ? std::string(kShowFailedPrefix) + error->message : kShownMessage;
            // The status is read where the SDK answered, right after the user's choice.
            const ConsentStatus status = ump->GetConsentStatus();
            ThreadDispatcher::Enqueue([onComplete, status, message = std::move(message)] {
                Time::SetTimeScale(1);
                onComplete(status, message);
            });
        });
    });
}

void ConsentManager::UpdateConsentMode(const State& state) {
    KitLog(std::string("isPersonalized = ") + TrueOrFalse(state.isPersonalized) +
           ", isEurArea = " + TrueOrFalse(state.isEurArea));
}

}  // namespace lh
