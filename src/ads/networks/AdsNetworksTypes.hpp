#pragma once
// Registers the scene-visible types of the ad-network layer.

namespace lh {

class TypeRegistry;

/// Registers AdNetworkBase, so that a reference "#AdNetworkBase" finds either adapter.
void RegisterAdsNetworksTypes(TypeRegistry& registry);

}  // namespace lh
