/*
 * Routes a frame's input events to buttons and keeps the keyboard focus. A down event finds a
 * button and, if Press accepts it, records it under its pointer, action or key; the matching up
 * event looks up that record, so the release reaches the button first pressed. Button calls can
 * run game code that disables this system or hides the focused button, so Process tests
 * HandlesInput before each event and checks the focus at both ends of the frame.
 */
#include "platform/ui/EventSystem.hpp"

#include <algorithm>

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

// CancelPress makes no calls, so no game code can change the maps during these loops. A button
// held by both a pointer and a key is cancelled once for each record.
void EventSystem::DropPresses() {
    for (auto& [id, ref] : m_byPointer)
        if (Button* b = ref.Get()) b->CancelPress();
    for (auto& [name, ref] : m_byAction)
        if (Button* b = ref.Get()) b->CancelPress();
    for (auto& [key, ref] : m_byKey)
        if (Button* b = ref.Get()) b->CancelPress();
    m_byPointer.clear();
    m_byAction.clear();
    m_byKey.clear();
    m_focus.Reset();
}

bool EventSystem::RunButtonsAmong(const std::vector<FocusTarget>& targets) {
    return std::any_of(targets.begin(), targets.end(), [](const FocusTarget& t) {
        return t.button->action == InputState::kActionLeft ||
               t.button->action == InputState::kActionRight;
    });
}

bool EventSystem::TakesKey(Key key) const {
    if (!HandlesInput()) return false;
    // Shift does not matter here: it only turns Next into Previous, and both are treated alike
    // below.
    FocusCommand command = FocusNavigator::CommandOf(key, false);
    if (command == FocusCommand::None) return false;
    const UiWorld& ui = UiWorld::Of(engine());
    // Submit and Clear need a focused button that can still hold the focus; otherwise the key is
    // left to its action.
    if (command == FocusCommand::Submit || command == FocusCommand::Clear) {
        Button* focus = focused();
        return focus && ui.FocusRectOf(*focus).has_value();
    }
    std::vector<FocusTarget> targets = ui.FocusTargets();
    if (targets.empty()) return false;
    // Cycling needs just one target. Directions, Up and Down included, are also refused while a
    // run button is among the targets or in the open.
    if (!FocusNavigator::IsDirection(command)) return true;
    // Run buttons hidden while the keyboard is in use still run by the arrows.
    return !RunButtonsAmong(targets) && !ui.ActionButtonInTheOpen(InputState::kActionLeft) &&
           !ui.ActionButtonInTheOpen(InputState::kActionRight);
}

// Stored unchecked; CheckFocus drops it in the next Process if the button cannot hold the focus.
void EventSystem::SetFocus(Button* button) { m_focus = button; }

void EventSystem::CheckFocus() {
    Button* focus = focused();
    if (!focus || !UiWorld::Of(engine()).FocusRectOf(*focus)) m_focus.Reset();
}

void EventSystem::FocusKeyDown(Key key) {
    // Shift is read as it stands now, not as it was when the event was queued.
    const InputState* input = engine().FindService<InputState>();
    bool shift = input && (input->GetKey(Key::LeftShift) || input->GetKey(Key::RightShift));
    FocusCommand command = FocusNavigator::CommandOf(key, shift);
    UiWorld& ui = UiWorld::Of(engine());
    switch (command) {
        case FocusCommand::None: return;
        case FocusCommand::Submit: {
            m_byKey.erase(key);
            Button* focus = focused();
            // Recorded only when Press accepts, so a non-interactable button gets no release when
            // the key goes up.
            if (focus && ui.FocusRectOf(*focus) && focus->Press())
                m_byKey[key] = Ref<Button>(focus);
            return;
        }
        case FocusCommand::Clear: m_focus.Reset(); return;
        case FocusCommand::Next:
        case FocusCommand::Previous:
            // With three targets and the focus on the third, Next gives (2 + 1) % 3 = 0, the
            // first. Without a focus, Next starts at the first and Previous at the last.
            m_focus = FocusNavigator::Cycle(ui.FocusTargets(), focused(),
                                            command == FocusCommand::Next ? 1 : -1);
            return;
        case FocusCommand::Up:
        case FocusCommand::Down:
        case FocusCommand::Left:
        case FocusCommand::Right: {
            std::vector<FocusTarget> targets = ui.FocusTargets();
            auto from = std::find_if(targets.begin(), targets.end(),
                                     [&](const FocusTarget& t) { return t.button == focused(); });
            if (from == targets.end()) {
                // The first move shows the focus where Tab would start.
                m_focus = FocusNavigator::Cycle(targets, nullptr, 1);
                return;
            }
            // Toward returns null when nothing lies that way, and the focus then stays where it
            // is.
            if (Button* next = FocusNavigator::Toward(targets, *from, command)) m_focus = next;
            return;
        }
    }
}

void EventSystem::FocusKeyUp(Key key) {
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return;
    // The record is copied and erased before Release. If a release call disables this system,
    // DropPresses then no longer finds it and cannot cancel the same press twice.
    Ref<Button> pressed = it->second;
    m_byKey.erase(it);
    if (Button* b = pressed.Get(); b && b->IsLive()) b->Release(true);
}

void EventSystem::OnDisable() {
    DropPresses();
    if (UiWorld* ui = engine().FindService<UiWorld>()) ui->EventSystemDisabled(*this);
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
    UiWorld& ui = UiWorld::Of(engine());
    // The InputModule can go off without this system's OnDisable running, so held presses are
    // dropped here as well.
    if (!HandlesInput()) return DropPresses();
    CheckFocus();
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
                // Taken out of the map before Release for the same reason as in FocusKeyUp.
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
                // An action has no position, so its release always counts as over the button and
                // can click.
                if (Button* b = pressed.Get(); b && b->IsLive()) b->Release(true);
                break;
            }
            case InputEvent::Type::KeyDown:
                if (e.taken && !e.captured) FocusKeyDown(e.key);
                break;
            // Captured is not tested for an up; FocusKeyUp ignores keys that have no recorded
            // press.
            case InputEvent::Type::KeyUp:
                if (e.taken) FocusKeyUp(e.key);
                break;
        }
    }
    if (HandlesInput()) CheckFocus();  // a call made above may have hidden or covered it
}

}  // namespace lh
