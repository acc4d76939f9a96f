#pragma once
// Keeps exactly one UI event system active when scenes that each carry one are combined.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class EventSystem;
class InputModule;
class TypeRegistry;

/// Main thread only.
class EventSystemEnabler final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    /// The event system of its scene object.
    Ref<EventSystem> m_EventSystem;
    /// The input module that feeds that event system.
    Ref<InputModule> m_InputModule;

    /// Another event system already current: disables both; none: enables both.
    void OnEnable() override;
};

}  // namespace lh
