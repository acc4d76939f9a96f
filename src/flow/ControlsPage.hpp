#pragma once
// The Controls page of the settings panel: shows the keyboard and gamepad slots of run left,
// run right, jump and pause, rebinds a slot to the next key pressed, and resets them all. It
// sits on the always-active root of the settings panel, so the stored controls reach the
// input as soon as a scene with the panel starts, even while the page is hidden.

#include <vector>

#include "flow/ControlBindings.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class Text;
class TypeRegistry;

/// Controls page behaviour. Main thread only.
class ControlsPage : public Behaviour {
public:
    /// Registers the type, its fields and its button methods.
    static void Register(TypeRegistry& registry);

    /// The page, shown in place of the panel's main window.
    Ref<GameObject> ControlsPanel;
    /// The panel's main window (toggles and way-out buttons), hidden while the page shows.
    Ref<GameObject> SettingsWindow;
    /// The labels of the slot buttons, in slot order (ControlBindings).
    std::vector<Ref<Text>> slotLabels;
    /// One line that says what is going on: waiting for a key, what a rebinding moved, why a
    /// key was refused.
    Ref<Text> status;

    /// Reads the stored controls and gives them to the input.
    void Awake() override;
    /// Answers a rebinding with the key the input caught.
    void Update() override;
    /// A rebinding waiting when the page goes away is cancelled.
    void OnDisable() override;

    // Buttons.
    /// Shows the page in place of the main window.
    void ControlsOpen();
    /// Back to the main window; a waiting rebinding is cancelled.
    void ControlsClose();
    /// Waits for the key that goes into `slot`; Esc cancels.
    void Rebind(int slot);
    /// Every slot back to its default, stored.
    void ResetControls();

    /// The slots as they are now.
    const ControlBindings& bindings() const { return m_bindings; }
    /// The slot waiting for a key; -1 when none.
    int waitingSlot() const { return m_waiting; }

private:
    void Answer(Key key);
    void Cancel(const std::string& why);
    /// Stores the slots, gives them to the input and shows them.
    void Commit();
    void ShowSlots();
    void Say(const std::string& line);
    bool PageShown() const;

    ControlBindings m_bindings = ControlBindings::Defaults();
    int m_waiting = -1;
};

}  // namespace lh
