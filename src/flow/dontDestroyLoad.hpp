#pragma once
// Marks its object to survive scene loads. No duplicate check: each load of its scene adds one
// more surviving copy, so place it only in scenes that load once.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Survive-scene-loads marker.
class dontDestroyLoad final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    void Awake() override;
};

}  // namespace lh
