#pragma once
// Registers the scene-visible types of the level controller, its countdown and the sound players.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the level controller, its countdown and the sound players with their fields and methods.
void RegisterLevelFlowTypes(TypeRegistry& registry);

}  // namespace lh
