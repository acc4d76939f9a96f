#pragma once
// Registers the scene-visible types of the kit.

namespace lh {

class TypeRegistry;

/// Registers the kit's behaviours, those of the ad-network layer included.
void RegisterAdsTypes(TypeRegistry& registry);

}  // namespace lh
