#include "ads/KitSceneTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterKitSceneTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
