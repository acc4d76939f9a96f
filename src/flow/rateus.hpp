#pragma once
// The rate button: a click sound, the store page of this app, and the "Rate" marker.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Opens the app's store page.
class rateus final : public Behaviour {
public:
    /// Registers the type and Rateus.
    static void Register(TypeRegistry& registry);

    /// Plays the click, opens the store page and, once it opened, stores "Rate" = 1.
    void Rateus();
};

}  // namespace lh
