#include "ads/ConsentManager.hpp"

#include <exception>
#include <utility>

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

void ConsentManager::GatherConsent(bool /*debugConsent*/, bool targetUnderAge,
                                   ConsentCallback onComplete) {
    std::shared_ptr<State> state = SharedState();
    if (state->IsFetching.exchange(true)) return;

    // The caller's callback first, then the request is over: a caller that asks again from
    // inside its callback is still turned away.
    ConsentCallback completion = [state, onComplete = std::move(onComplete)](ConsentStatus status,
                                                                             std::string message) {
        if (onComplete) onComplete(status, std::move(message));
        state->IsFetching = false;
    };

    KitLog("Fetching Consent");

    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    if (!ump) {
        Log::Warning("ConsentManager: no consent SDK; the consent request ends at once");
        completion(ConsentStatus::Unknown, "The consent SDK is unavailable");
        return;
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
