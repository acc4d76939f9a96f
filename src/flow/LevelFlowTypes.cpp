#include "flow/LevelFlowTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLevelFlowTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
