/*
 * Registers the marker's obj reference as a field named "obj".
 */
#include "gameplay/hangitem.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void hangitem::Register(TypeRegistry& registry) {
    registry.Register<hangitem>("hangitem").Field("obj", &hangitem::obj);
}

}  // namespace lh
