#include "flow/GameLaunch.hpp"

#include "ads/FirebaseManager.hpp"
#include "flow/Analytics.hpp"
#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {

struct GameLaunchState final : EngineService {
    bool launched = false;
};

}  // namespace

void GameLaunch::Register(TypeRegistry& registry) { registry.Register<GameLaunch>("GameLaunch"); }

bool GameLaunch::HasLaunched() {
    Engine* engine = Engine::CurrentOrNull();
    const GameLaunchState* state = engine ? engine->FindService<GameLaunchState>() : nullptr;
    return state && state->launched;
}

void GameLaunch::Awake() {
    auto& state = engine().Service<GameLaunchState>();
    if (state.launched) return;
    state.launched = true;
    // The main menu seeds the balance on its first start, so a store without it has never
    // reached the menu: the first launch after install.
    Analytics::isNewUser() = !engine().prefs().HasKey(PrefKeys::kCoins);
    // A second Initialize would switch the revenue reports off until its own answer came.
    FirebaseManager::Initialize();
}

}  // namespace lh
