/*
 * Copies its object's current position into the shared GameManager and sets the reached flag; a
 * later call replaces the position stored before.
 */
#include "gameplay/CheckPoint.hpp"

#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void CheckPoint::Register(TypeRegistry& registry) {
    registry.Register<CheckPoint>("CheckPoint").Method("setPos", &CheckPoint::setPos);
}

void CheckPoint::setPos() {
    GameManager& game = GameManager::Instance();
    game.HasCheckpoint = true;
    game.CheckpointPos = transform().Position();
}

}  // namespace lh
