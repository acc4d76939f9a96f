#pragma once
// The game's own Firebase Analytics start-up (dependency check, collection, a user property, a
// level-start event) and the named-event bridge for buttons and animation events.

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/sdk/Firebase.hpp"

namespace lh {

class TypeRegistry;

/// Survives scene loads; the first instance created is the shared one, later ones stay too.
class firebasecall final : public Behaviour {
public:
    /// Registers the type and its `Event` method.
    static void Register(TypeRegistry& registry);

    /// The first instance created whose object still exists, or null.
    static firebasecall* Instance();

    /// Result of the dependency check; UnavailableOther until it answers.
    sdk::firebase::DependencyStatus dependencyStatus =
        sdk::firebase::DependencyStatus::UnavailableOther;
    /// Firebase Analytics is ready for events.
    bool firebaseInitialized = false;

    void Awake() override;

    /// Logs `name` locally, and sends it as an event without parameters once Firebase is ready.
    void Event(std::string name);

private:
    void InitializeFirebase();
};

}  // namespace lh
