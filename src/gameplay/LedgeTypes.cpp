#include "gameplay/LedgeTypes.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLedgeTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lh
