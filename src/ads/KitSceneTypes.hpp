#pragma once
// Registers the scene-visible types of the kit's splash, connectivity watch, scene adapters and test panel.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the kit's splash, connectivity watch, scene adapters and test panel with their fields and methods.
void RegisterKitSceneTypes(TypeRegistry& registry);

}  // namespace lh
