#include "gameplay/GameManager.hpp"

#include <memory>

#include "platform/core/Engine.hpp"

namespace lh {

// The instance belongs to the running engine, so every new engine (a test) starts from zero.
struct GameManagerSlot : EngineService {
    std::unique_ptr<GameManager> instance;
};

GameManager& GameManager::Instance() {
    auto& slot = Engine::Current().Service<GameManagerSlot>();
    if (!slot.instance) slot.instance.reset(new GameManager());
    return *slot.instance;
}

}  // namespace lh
