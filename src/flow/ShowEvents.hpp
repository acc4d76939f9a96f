#pragma once
// Calls bound methods each time its object is shown: the win panel's celebration sound and the
// finish particles' sound, which no button press starts.

#include "platform/core/Behaviour.hpp"
#include "platform/core/CallList.hpp"

namespace lh {

class TypeRegistry;

/// On an object that other code shows (SetActive); main thread only.
class ShowEvents final : public Behaviour {
public:
    /// Registers the type and its `onShow` field.
    static void Register(TypeRegistry& registry);

    /// Called every time the behaviour becomes live, the first time included.
    CallList onShow;

    void OnEnable() override;
};

}  // namespace lh
