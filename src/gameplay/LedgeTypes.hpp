#pragma once
// Registers the scene-visible types of the ledge sensor, jump tiles and double-jump pads.

namespace lh {

class TypeRegistry;

/// Registers the behaviours of the ledge sensor, jump tiles and double-jump pads with their fields and methods.
void RegisterLedgeTypes(TypeRegistry& registry);

}  // namespace lh
