#pragma once
// On a panel that shows a medium-rectangle ad while it is visible.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Shows the MREC while enabled, hides it when disabled.
class ForBigBanner final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lh
