/*
 * A rebinding runs across frames: Rebind notes the slot in m_waiting and asks InputState to
 * capture a key, Update polls for that key, and Answer binds it, asks for another or cancels.
 * m_waiting is -1 while nothing is awaited, and ShowSlots draws the waiting slot as "...", so it
 * has to be set or cleared before the labels are redrawn. Rebinding and resetting both finish in
 * Commit, which keeps the preferences, the input and the labels in step.
 */
#include "flow/ControlsPage.hpp"

#include <string>

#include "flow/MenuHelpers.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {
constexpr const char* kWho = "ControlsPage";

// Both slots of one device share a name: slot 6 is action 6 / 4 = 1 on the gamepad, "Run right
// (gamepad)", and so is slot 7. The slot must be in range, since its action indexes kCaptions
// unchecked.
std::string SlotName(int slot) {
    const bool pad = ControlBindings::DeviceOf(slot) == ControlDevice::Gamepad;
    return std::string(ControlBindings::kCaptions[static_cast<std::size_t>(
               ControlBindings::ActionOf(slot))]) +
           (pad ? " (gamepad)" : " (keyboard)");
}
}  // namespace

void ControlsPage::Register(TypeRegistry& registry) {
    registry.Register<ControlsPage>("ControlsPage")
        .Field("ControlsPanel", &ControlsPage::ControlsPanel)
        .Field("SettingsWindow", &ControlsPage::SettingsWindow)
        .Field("slotLabels", &ControlsPage::slotLabels)
        .Field("status", &ControlsPage::status)
        .Method("ControlsOpen", &ControlsPage::ControlsOpen)
        .Method("ControlsClose", &ControlsPage::ControlsClose)
        .Method("Rebind", &ControlsPage::Rebind)
        .Method("ResetControls", &ControlsPage::ResetControls);
}

void ControlsPage::Awake() {
    // A wrong label count is only logged; the bindings still load and work, and ShowSlots draws
    // the labels that exist.
    if (slotLabels.size() != static_cast<std::size_t>(ControlBindings::kSlotCount))
        Log::Error(std::string(kWho) + " on \"" + gameObject().Path() + "\": slotLabels holds " +
                   std::to_string(slotLabels.size()) + " texts, the page has " +
                   std::to_string(ControlBindings::kSlotCount) + " slots");
    // Applied without Commit, so loading never rewrites the stored preferences.
    m_bindings = ControlBindings::Load(engine().prefs());
    m_bindings.ApplyTo(InputState::Of(engine()));
    ShowSlots();
}

// An unset panel counts as hidden, so a rebinding started without one is cancelled at the next
// Update.
bool ControlsPage::PageShown() const {
    const GameObject* page = ControlsPanel.Get();
    return page && page->activeInHierarchy();
}

void ControlsPage::Update() {
    if (m_waiting < 0) return;
    InputState& input = InputState::Of(engine());
    // The panel closed under the page (a scene change, a way out): nobody waits for the key.
    if (!PageShown()) return Cancel("");
    // The captured key is looked for first, so a wait that ended with a key is not taken for one
    // that was stopped elsewhere.
    if (auto key = input.TakeCapturedKey()) Answer(*key);
    else if (!input.capturingKey()) Cancel("");  // someone else stopped the wait
}

void ControlsPage::OnDisable() {
    if (m_waiting < 0) return;
    // The input service is looked up and may be absent here, unlike in Cancel. The labels are left
    // alone too; ControlsOpen redraws them.
    if (InputState* input = engine().FindService<InputState>()) input->CancelKeyCapture();
    m_waiting = -1;
}

void ControlsPage::ControlsOpen() {
    menu::PlayButtonClick();
    menu::SetActiveChecked(SettingsWindow, false, kWho, "SettingsWindow");
    menu::SetActiveChecked(ControlsPanel, true, kWho, "ControlsPanel");
    ShowSlots();
    Say("Select a slot, then press the new key or button");
}

void ControlsPage::ControlsClose() {
    menu::PlayButtonClick();
    if (m_waiting >= 0) Cancel("");
    menu::SetActiveChecked(ControlsPanel, false, kWho, "ControlsPanel");
    menu::SetActiveChecked(SettingsWindow, true, kWho, "SettingsWindow");
}

void ControlsPage::Rebind(int slot) {
    if (slot < 0 || slot >= ControlBindings::kSlotCount) {
        Log::Error(std::string(kWho) + ": Rebind(" + std::to_string(slot) +
                   ") names no slot (0 to " + std::to_string(ControlBindings::kSlotCount - 1) +
                   ")");
        return;
    }
    menu::PlayButtonClick();
    // A press while another slot waits simply moves the wait: the old slot is overwritten here and
    // ShowSlots gives it back its key label.
    m_waiting = slot;
    InputState::Of(engine()).CaptureNextKey();
    ShowSlots();
    const bool pad = ControlBindings::DeviceOf(slot) == ControlDevice::Gamepad;
    Say(SlotName(slot) + ": press a " + (pad ? "gamepad button" : "key") + " (Esc cancels)");
}

void ControlsPage::Answer(Key key) {
    const int slot = m_waiting;
    const ControlDevice device = ControlBindings::DeviceOf(slot);
    // Tested before the device, so that Escape also cancels a gamepad slot instead of only
    // prompting again.
    if (key == ControlBindings::kFixedPauseKey) return Cancel("Rebinding cancelled");
    if (ControlBindings::DeviceOfKey(key) != device) {
        // A gamepad player who opened a keyboard slot has no Esc: any button lets them out.
        if (device == ControlDevice::Keyboard) return Cancel("Rebinding cancelled");
        // The key just taken ended the capture, so another is started. m_waiting still names the
        // slot, and the next key comes back through Update to this method.
        InputState::Of(engine()).CaptureNextKey();
        return Say(SlotName(slot) + ": press a gamepad button (Esc cancels)");
    }
    if (auto why = ControlBindings::Refusal(slot, key)) {
        InputState::Of(engine()).CaptureNextKey();
        return Say(*why + "; press another (Esc cancels)");
    }
    // Cleared before Commit redraws the labels, or the slot would go on showing "..." instead of
    // its new key.
    m_waiting = -1;
    // Slots that lose the key are named in the status line. Putting Space into slot 1 while slot 8
    // holds it gives "Run left (keyboard): Space, no longer Jump (keyboard)".
    const std::vector<int> cleared = m_bindings.Bind(slot, key);
    Commit();
    std::string line = SlotName(slot) + ": " + ControlBindings::Label(key);
    for (int other : cleared) line += ", no longer " + SlotName(other);
    Say(line);
}

// An empty `why` leaves the status line as it was, for cancellations the player did not ask for
// directly.
void ControlsPage::Cancel(const std::string& why) {
    m_waiting = -1;
    InputState::Of(engine()).CancelKeyCapture();
    ShowSlots();
    if (!why.empty()) Say(why);
}

void ControlsPage::ResetControls() {
    menu::PlayButtonClick();
    // Ends the wait first, so a key pressed afterwards cannot land in the fresh defaults.
    if (m_waiting >= 0) Cancel("");
    m_bindings = ControlBindings::Defaults();
    Commit();
    Say("Controls reset to the defaults");
}

void ControlsPage::Commit() {
    m_bindings.Save(engine().prefs());
    m_bindings.ApplyTo(InputState::Of(engine()));
    ShowSlots();
}

void ControlsPage::ShowSlots() {
    // Bounded by both counts: with 12 labels only slots 0 to 11 are drawn, and labels beyond the
    // last slot are left untouched.
    const int count = std::min(static_cast<int>(slotLabels.size()), ControlBindings::kSlotCount);
    for (int slot = 0; slot < count; ++slot)
        if (Text* label = slotLabels[static_cast<std::size_t>(slot)].Get())
            label->text = slot == m_waiting ? "..." : ControlBindings::Label(m_bindings.At(slot));
}

void ControlsPage::Say(const std::string& line) {
    if (Text* t = status.Get()) t->text = line;
}

}  // namespace lh
