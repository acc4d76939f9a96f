#include "gameplay/LevelPropTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLevelPropTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
