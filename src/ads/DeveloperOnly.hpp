#pragma once
// On a developer tool in a scene (the way to the ads test panel): it is there only in a
// development build or in the kit's debug mode, so players never see it.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Hides its object outside debug mode (AdConstants::IsDebugBuild). Main thread only.
class DeveloperOnly final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// Hides the object unless the app runs as a development build or in debug mode.
    void OnEnable() override;
};

}  // namespace lh
