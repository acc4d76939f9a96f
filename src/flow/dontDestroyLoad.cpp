/*
 * Keeps its object alive across scene loads by handing it to the engine as soon as it awakes.
 */
#include "flow/dontDestroyLoad.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void dontDestroyLoad::Register(TypeRegistry& registry) {
    registry.Register<dontDestroyLoad>("dontDestroyLoad");
}

void dontDestroyLoad::Awake() { engine().DontDestroyOnLoad(gameObject()); }

}  // namespace lh
