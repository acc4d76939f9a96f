#include "flow/SceneFlowTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterSceneFlowTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
