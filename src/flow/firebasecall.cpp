#include "flow/firebasecall.hpp"

#include <string>
#include <utility>

#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

constexpr const char* kSignUpMethod = "Google";

// The first instance belongs to the running engine, so each engine starts without one.
struct FirebaseCallState final : EngineService {
    Ref<firebasecall> instance;
};

}  // namespace

void firebasecall::Register(TypeRegistry& registry) {
    registry.Register<firebasecall>("firebasecall").Method("Event", &firebasecall::Event);
}

firebasecall* firebasecall::Instance() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    const FirebaseCallState* state = engine->FindService<FirebaseCallState>();
    return state ? state->instance.Get() : nullptr;
}

void firebasecall::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    auto& state = engine().Service<FirebaseCallState>();
    if (!state.instance) state.instance = this;

    sdk::Firebase* firebase = sdk::SdkServices::Current().firebase;
    if (!firebase) {
        Log::Warning("firebasecall: Firebase is unavailable; events stay local");
        return;
    }
    // The SDK's answer comes on a task thread; the main-thread queue brings it back, so the
    // queue must be drained even in a scene without the ads manager.
    ThreadDispatcher::Initialize();
    Ref<firebasecall> self(this);
    firebase->CheckAndFixDependenciesAsyncOnMainThread(
        [](std::function<void()> action) { ThreadDispatcher::Enqueue(std::move(action)); },
        [self](sdk::firebase::DependencyStatus status) {
            firebasecall* call = self.Get();
            if (!call) return;  // its object went before the answer came
            call->dependencyStatus = status;
            if (status == sdk::firebase::DependencyStatus::Available)
                call->InitializeFirebase();
            else
                Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                           std::string(sdk::firebase::DependencyStatusName(status)));
        });
}

void firebasecall::InitializeFirebase() {
    sdk::Firebase* firebase = sdk::SdkServices::Current().firebase;
    if (!firebase) return;  // taken away while the check ran
    Log::Debug("Enabling data collection.");
    firebase->SetAnalyticsCollectionEnabled(true);
    Log::Debug("Set user properties.");
    firebase->SetUserProperty(sdk::firebase::kUserPropertySignUpMethod, kSignUpMethod);
    firebaseInitialized = true;
    firebase->DefaultInstance();
    firebase->LogEvent(sdk::firebase::kEventLevelStart);
}

void firebasecall::Event(std::string name) {
    Log::Debug(name);
    if (!firebaseInitialized) return;
    if (sdk::Firebase* firebase = sdk::SdkServices::Current().firebase) firebase->LogEvent(name);
}

}  // namespace lh
