/*
 * Keeps one instance alive per engine, starts the analytics SDK from it, and turns a remote value
 * into a stored 0 or 1. Awake settles which instance stays, and Start runs the read only when the
 * engine's new-user flag is set. AbTest then either stores a result or schedules itself again
 * until its retries run out.
 */
#include "flow/Analytics.hpp"

#include <exception>

#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

constexpr const char* kRemoteKey = "Menu";
constexpr const char* kRemoteDefault = "a";
constexpr const char* kVariantB = "b";
constexpr int kMaxRetries = 3;
constexpr float kRetrySeconds = 2.0f;
constexpr const char* kExceptionPrefix = "Remoteconfig exception=>";

// Class-wide state belongs to the running engine, so each engine starts fresh.
struct AnalyticsState final : EngineService {
    Ref<Analytics> instance;
    bool isNewUser = false;
};

}  // namespace

void Analytics::Register(TypeRegistry& registry) {
    // AbTest is registered by name because its retry is scheduled with that same string; the two
    // must stay equal.
    registry.Register<Analytics>("Analytics").Method("AbTest", &Analytics::AbTest);
}

Analytics* Analytics::inst() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    const AnalyticsState* state = engine->FindService<AnalyticsState>();
    return state ? state->instance.Get() : nullptr;
}

bool& Analytics::isNewUser() { return Engine::Current().Service<AnalyticsState>().isNewUser; }

void Analytics::Awake() {
    auto& state = engine().Service<AnalyticsState>();
    if (Analytics* first = state.instance.Get(); first && first != this) {
        m_removed = true;
        engine().Destroy(gameObject());
        return;
    }
    state.instance = this;
    engine().DontDestroyOnLoad(gameObject());
    if (sdk::GameAnalytics* ga = sdk::SdkServices::Current().gameAnalytics)
        ga->Initialize();
    else
        Log::Warning("Analytics: GameAnalytics is unavailable; it is not started");
}

void Analytics::Start() {
    // A copy that lost in Awake must not begin a second read that writes the same preference.
    if (m_removed) return;
    if (isNewUser()) AbTest();
}

void Analytics::AbTest() {
    PreferenceStore& prefs = engine().prefs();
    sdk::GameAnalytics* ga = sdk::SdkServices::Current().gameAnalytics;
    if (!ga) {
        // An absent SDK never becomes ready: the same end as running out of retries.
        Log::Warning("Analytics: GameAnalytics is unavailable; the A/B read keeps variant a");
        prefs.SetInt(PrefKeys::kLevelChange, 0);
        return;
    }
    // The refresh is requested on every attempt, before readiness is tested.
    ga->RemoteConfigsUpdated();
    if (ga->IsRemoteConfigsReady()) {
        try {
            const std::string value = ga->GetRemoteConfigsValueAsString(kRemoteKey, kRemoteDefault);
            if (value.empty()) {
                prefs.SetInt(PrefKeys::kLevelChange, 0);
            } else {
                valSt = value;
                // Only an exact "b" stores 1. The default "a" and an unknown value such as "c"
                // both store 0, though valSt keeps the text as received.
                prefs.SetInt(PrefKeys::kLevelChange, value == kVariantB ? 1 : 0);
            }
        } catch (const std::exception& error) {
            Log::Debug(std::string(kExceptionPrefix) + error.what());
            prefs.SetInt(PrefKeys::kLevelChange, 0);
        }
        return;
    }
    // The count goes 0, 1, 2, 3, so up to four reads happen, the last about six seconds after the
    // first. Only then is 0 stored.
    if (rulesRecallTime < kMaxRetries) {
        ++rulesRecallTime;
        Invoke("AbTest", kRetrySeconds);
    } else {
        prefs.SetInt(PrefKeys::kLevelChange, 0);
    }
}

}  // namespace lh
