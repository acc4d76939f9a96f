#include "flow/MenuTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterMenuTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
