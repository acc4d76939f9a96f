/*
 * Gathers the player behaviours' registrations into one call, each class describing its own fields
 * and methods.
 */
#include "gameplay/PlayerTypes.hpp"

#include "gameplay/PlayerController.hpp"
#include "gameplay/PlayerDeathState.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterPlayerTypes(TypeRegistry& registry) {
    PlayerController::Register(registry);
    PlayerDeathState::Register(registry);
}

}  // namespace lh
