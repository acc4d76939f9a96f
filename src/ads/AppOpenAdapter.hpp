#pragma once
// Lets app-open ads show themselves as soon as they load while its scene is up.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// From its start (on every run but the first after install) until it is disabled, app-open
/// ads show as soon as one finishes loading. Main thread only.
class AppOpenAdapter final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// Turns auto-show on unless this is the first run after install.
    void Start() override;
    /// Turns auto-show off (also when the scene unloads).
    void OnDisable() override;
};

}  // namespace lh
