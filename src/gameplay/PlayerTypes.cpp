#include "gameplay/PlayerTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterPlayerTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
