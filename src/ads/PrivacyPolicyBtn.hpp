#pragma once
// A button that opens the privacy policy through the ads manager.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Sits on any button that should open the privacy policy. Main thread only.
class PrivacyPolicyBtn final : public Behaviour {
public:
    /// Registers the type and its button method.
    static void Register(TypeRegistry& registry);

    /// Bound to the button: VisitPrivacyPolicy of the ads manager.
    void VisitWebsite();
};

}  // namespace lh
