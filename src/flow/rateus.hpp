#pragma once
// The rate button: a click sound, the store page of this app, and the "Rate" marker.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Opens the app's store page.
class rateus final : public Behaviour {
public:
    /// The store link is this followed by the app's package identifier.
    static constexpr const char* kStoreLinkPrefix = "market://details?id=";

    /// Registers the type and Rateus.
    static void Register(TypeRegistry& registry);

    /// Plays the click, opens the store page and stores "Rate" = 1.
    void Rateus();
};

}  // namespace lh
