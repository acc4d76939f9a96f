/*
 * Switches the object that holds this behaviour on or off through two methods registered by name,
 * Show and Hide, without other state.
 */
#include "flow/PanelSwitch.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void PanelSwitch::Register(TypeRegistry& registry) {
    registry.Register<PanelSwitch>("PanelSwitch")
        .Method("Show", &PanelSwitch::Show)
        .Method("Hide", &PanelSwitch::Hide);
}

void PanelSwitch::Show() { gameObject().SetActive(true); }

void PanelSwitch::Hide() { gameObject().SetActive(false); }

}  // namespace lh
