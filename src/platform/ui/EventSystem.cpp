#include "platform/ui/EventSystem.hpp"

#include "platform/core/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputModule.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {

EventSystem* EventSystem::current() { return current(Engine::Current()); }

EventSystem* EventSystem::current(Engine& engine) {
    return UiWorld::Of(engine).CurrentEventSystem();
}

bool EventSystem::HandlesInput() const {
    if (!IsLive()) return false;
    auto* module = GetComponent<InputModule>();
    return module && module->IsLive();
}

void EventSystem::OnEnable() { UiWorld::Of(engine()).EventSystemEnabled(*this); }

void EventSystem::DropPresses() {
    for (auto& [id, ref] : m_byPointer)
        if (Button* b = ref.Get()) b->CancelPress();
    for (auto& [name, ref] : m_byAction)
        if (Button* b = ref.Get()) b->CancelPress();
    m_byPointer.clear();
    m_byAction.clear();
}

void EventSystem::OnDisable() {
    DropPresses();
    if (UiWorld* ui = engine().FindService<UiWorld>()) ui->EventSystemDisabled(*this);
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
    UiWorld& ui = UiWorld::Of(engine());
    if (!HandlesInput()) return DropPresses();
    for (const InputEvent& e : events) {
        // A call made by a button may switch the event system or its module off.
        if (!HandlesInput()) return DropPresses();
        switch (e.type) {
            case InputEvent::Type::PointerDown: {
                m_byPointer.erase(e.pointerId);
                Button* b = ui.ButtonAt(e.position);
                if (b && b->Press()) m_byPointer[e.pointerId] = Ref<Button>(b);
                break;
            }
            case InputEvent::Type::PointerUp: {
                auto it = m_byPointer.find(e.pointerId);
                if (it == m_byPointer.end()) break;
                Ref<Button> pressed = it->second;
                m_byPointer.erase(it);
                if (Button* b = pressed.Get(); b && b->IsLive())
                    b->Release(ui.ButtonAt(e.position) == b);
                break;
            }
            case InputEvent::Type::ActionDown: {
                m_byAction.erase(e.action);
                Button* b = ui.ButtonForAction(e.action);
                if (b && b->Press()) m_byAction[e.action] = Ref<Button>(b);
                break;
            }
            case InputEvent::Type::ActionUp: {
                auto it = m_byAction.find(e.action);
                if (it == m_byAction.end()) break;
                Ref<Button> pressed = it->second;
                m_byAction.erase(it);
                if (Button* b = pressed.Get(); b && b->IsLive()) b->Release(true);
                break;
            }
            case InputEvent::Type::KeyDown:
            case InputEvent::Type::KeyUp: break;
        }
    }
}

}  // namespace lh
