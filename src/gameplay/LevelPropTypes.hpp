#pragma once
// Registers the scene-visible types of the level props, hazards, camera and background.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the level props, hazards, camera and background with their fields and methods.
void RegisterLevelPropTypes(TypeRegistry& registry);

}  // namespace lh
