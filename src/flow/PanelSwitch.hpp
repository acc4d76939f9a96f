#pragma once
// Lets a button show or hide a panel: the gameplay scene's decline buttons close their panels
// through it.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// On the panel it switches. Main thread only.
class PanelSwitch final : public Behaviour {
public:
    /// Registers the type and its two button methods.
    static void Register(TypeRegistry& registry);

    /// Activates this behaviour's object.
    void Show();
    /// Deactivates this behaviour's object.
    void Hide();
};

}  // namespace lh
