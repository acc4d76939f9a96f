#include "ads/FirebaseManager.hpp"

#include <cstdint>
#include <map>
#include <memory>

#include "ads/ConsentManager.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

using sdk::firebase::ConsentStatus;
using sdk::firebase::ConsentType;

namespace {

// Which Initialize is the latest: an answer to an earlier one must not mark a later start-up as
// done. Shared with the continuations, which run on SDK task threads.
struct FirebaseManagerService final : EngineService {
    std::shared_ptr<std::atomic<std::uint64_t>> generation =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Any thread: touches only the SDK, which is thread-safe.
void SetConsentOn(sdk::Firebase& firebase, bool personalized) {
    const ConsentStatus status = personalized ? ConsentStatus::Granted : ConsentStatus::Denied;
    firebase.SetConsent(
        {{ConsentType::AdStorage, status}, {ConsentType::AnalyticsStorage, status}});
}

}  // namespace

std::atomic<bool>& FirebaseManager::hasInitialized() { return FirebaseReadiness::Flag(); }

void FirebaseManager::Initialize() {
    std::shared_ptr<std::atomic<bool>> initialized = FirebaseReadiness::SharedFlag();
    initialized->store(false);
    sdk::Firebase* firebase = sdk::SdkServices::Current().firebase;
    if (!firebase) return;

    auto generation = Engine::Current().Service<FirebaseManagerService>().generation;
    const std::uint64_t mine = generation->fetch_add(1) + 1;
    std::shared_ptr<const ConsentManager::State> consent = ConsentManager::SharedState();

    // Task thread of the SDK: only the log, the SDK and the shared atomics, never the engine.
    firebase->CheckAndFixDependenciesAsync(
        [firebase, initialized, generation, mine, consent](sdk::firebase::DependencyStatus status) {
            if (status != sdk::firebase::DependencyStatus::Available) return;
            if (generation->load() != mine) return;
            Log::Debug(kEnablingLine);
            firebase->SetAnalyticsCollectionEnabled(true);
            SetConsentOn(*firebase, consent->isPersonalized);
            initialized->store(true);
        });
}

void FirebaseManager::UpdateConsentStatus() {
    if (sdk::Firebase* firebase = sdk::SdkServices::Current().firebase)
        SetConsentOn(*firebase, ConsentManager::isPersonalized());
}

}  // namespace lh
