#pragma once
// A second, simpler hand list: selects owned hands only, and loads the stored selection.

#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

/// Hand list that only selects. Main thread only.
class ShopHand : public Behaviour {
public:
    /// Registers the type, its field and HandSelect(int).
    static void Register(TypeRegistry& registry);

    /// Hand buttons by hand index, with their highlight as child 0.
    std::vector<Ref<GameObject>> hands;

    /// Loads the stored selection into the shared game state and highlights it.
    void Start() override;
    /// Selects hand x when it is owned; a locked hand does nothing.
    void HandSelect(int x);
};

}  // namespace lh
