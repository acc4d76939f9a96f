#pragma once
// Registers the scene-visible types of the player character.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the player character with their fields and methods.
void RegisterPlayerTypes(TypeRegistry& registry);

}  // namespace lh
