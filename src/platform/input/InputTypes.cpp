/*
 * Exposes KeyBindings to scene files by mapping its bindings member to the field "bindings".
 */
#include "platform/input/InputTypes.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/KeyBindings.hpp"

namespace lh {

void RegisterInputTypes(Engine& engine) {
    engine.Registry()
        .Register<KeyBindings>("KeyBindings")
        .Field("bindings", &KeyBindings::bindings);
}

}  // namespace lh
