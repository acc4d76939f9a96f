#pragma once
// Registers the scene-visible types of the main menu, hand shop, skins and settings panel.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the main menu, hand shop, skins and settings panel with their fields and methods.
void RegisterMenuTypes(TypeRegistry& registry);

}  // namespace lh
