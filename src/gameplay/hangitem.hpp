#pragma once
// Data of a hang marker: what the hang shows once the character has swung off it.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

/// On each "LedgeHang" marker; read by the ledge sensor, no logic of its own.
class hangitem final : public Behaviour {
public:
    /// Registers the type and its scene field.
    static void Register(TypeRegistry& registry);

    Ref<GameObject> obj;  ///< activated when the hang sequence ends
};

}  // namespace lh
