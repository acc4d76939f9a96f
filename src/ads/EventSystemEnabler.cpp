#include "ads/EventSystemEnabler.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/InputModule.hpp"

namespace lh {

void EventSystemEnabler::Register(TypeRegistry& registry) {
    registry.Register<EventSystemEnabler>("EventSystemEnabler")
        .Field("m_EventSystem", &EventSystemEnabler::m_EventSystem)
        .Field("m_InputModule", &EventSystemEnabler::m_InputModule);
}

void EventSystemEnabler::OnEnable() {
    EventSystem* own = m_EventSystem.Get();
    InputModule* module = m_InputModule.Get();
    if (!own || !module) {
        Log::Error("EventSystemEnabler on '" + gameObject().name() + "': " +
                   (own ? "m_InputModule" : "m_EventSystem") + " is not set; nothing is changed");
        return;
    }
    // Its own event system may already be the current one (it was enabled in the scene and no
    // other was live): that is no reason to switch the only event system off.
    EventSystem* current = EventSystem::current(engine());
    const bool anotherIsCurrent = current && current != own;
    own->SetEnabled(!anotherIsCurrent);
    module->SetEnabled(!anotherIsCurrent);
}

}  // namespace lh
