#pragma once
// Pauses a level when the player leaves the window: focus lost or minimised during play opens
// the settings panel as Esc would, so the player comes back to a paused game and resumes by
// closing it. A toggle of the Controls page turns it off ("FocusPause").

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class SettingPopup;
class Text;
class TypeRegistry;

/// Focus-loss pause behaviour, beside the settings panel's SettingPopup. Main thread only.
class FocusPause : public Behaviour {
public:
    /// Registers the type, its fields and its button method.
    static void Register(TypeRegistry& registry);

    /// The settings panel it opens.
    Ref<SettingPopup> popup;
    /// The toggle's label: "On" or "Off".
    Ref<Text> toggleLabel;

    /// Starts from the device's present count of trips to the background; shows the toggle.
    void Start() override;
    /// Opens the panel once per trip to the background that began while a level was playing.
    void Update() override;

    /// The toggle's button: switches the setting and stores it.
    void FocusPauseBtn();

    /// Whether the setting is on (absent: on).
    bool IsOn() const;

private:
    /// A level is being played: its controller runs, the attempt is not over and the panel is
    /// closed.
    bool InLevel() const;
    void ShowToggle();

    int m_backgroundSeen = 0;
};

}  // namespace lh
