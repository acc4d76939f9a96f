#pragma once
// The player's control settings: how the on-screen run and jump buttons are shown, and the two
// jump assists. Read from the stored preferences once per engine; the settings panel changes
// and stores them; a replay plays with the values it recorded without storing them.

#include "platform/core/Engine.hpp"

namespace lh {

/// How the on-screen run and jump buttons are shown. The values are the stored ones.
enum class TouchControlsMode {
    Auto = 0,    ///< while touch is the input in use, and always on a touch-only device
    Shown = 1,   ///< always
    Hidden = 2,  ///< never (keys, gamepad and their bindings still work)
};

/// Per-engine control settings. Main thread only.
class ControlSettings : public EngineService {
public:
    /// The settings of `engine`, read from its stored preferences on first use. A stored value
    /// out of range is reported, naming key, value and file, and read as the default (auto,
    /// assists off); the stored value stays until the player changes the setting.
    static ControlSettings& Of(Engine& engine);
    /// The settings of the running engine.
    static ControlSettings& Current() { return Of(Engine::Current()); }

    TouchControlsMode touchControls() const { return m_touchControls; }
    bool coyoteTime() const { return m_coyoteTime; }
    bool jumpBuffer() const { return m_jumpBuffer; }

    /// Changes a setting and stores it ("TouchControls", "CoyoteTime", "JumpBuffer").
    void SetTouchControls(TouchControlsMode mode);
    void SetCoyoteTime(bool on);
    void SetJumpBuffer(bool on);

    /// Replaces the assists for this run without storing them: a replay plays with what its
    /// recording says. Later changes through the setters are stored as usual.
    void UseAssistsForRun(bool coyoteTime, bool jumpBuffer);

private:
    void Load(Engine& engine);

    Engine* m_engine = nullptr;
    TouchControlsMode m_touchControls = TouchControlsMode::Auto;
    bool m_coyoteTime = false;
    bool m_jumpBuffer = false;
};

}  // namespace lh
