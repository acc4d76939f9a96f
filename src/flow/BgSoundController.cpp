#include "flow/BgSoundController.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {

// The surviving music holder belongs to the running engine, so each engine starts without one.
struct BgSoundControllerState final : EngineService {
    Ref<BgSoundController> instance;
};

}  // namespace

void BgSoundController::Register(TypeRegistry& registry) {
    registry.Register<BgSoundController>("BgSoundController");
}

BgSoundController* BgSoundController::Instance() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    const BgSoundControllerState* state = engine->FindService<BgSoundControllerState>();
    return state ? state->instance.Get() : nullptr;
}

void BgSoundController::Awake() {
    auto& state = engine().Service<BgSoundControllerState>();
    if (BgSoundController* first = state.instance.Get(); first && first != this) {
        // Out of sight at once: the copy's music must not start beside the first one's, and a
        // lookup of the music object by name must not find the copy before it is gone.
        gameObject().SetActive(false);
        engine().Destroy(gameObject());
        return;
    }
    state.instance = this;
    engine().DontDestroyOnLoad(gameObject());
}

void BgSoundController::OnDestroy() {
    auto& state = engine().Service<BgSoundControllerState>();
    if (state.instance == this) state.instance.Reset();
}

}  // namespace lh
