#pragma once
// Registers the scene-visible types of the scene flow helpers and the game's analytics hooks.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the scene flow helpers and the game's analytics hooks with their
/// fields and methods.
void RegisterSceneFlowTypes(TypeRegistry& registry);

}  // namespace lh
