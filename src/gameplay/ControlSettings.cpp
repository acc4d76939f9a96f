/*
 * Holds the control settings in memory as a per-engine service backed by the preference store. Of
 * creates the service and loads it once, after which the getters read just the members. The
 * setters write both member and store, while UseAssistsForRun changes the members alone.
 */
#include "gameplay/ControlSettings.hpp"

#include <string>

#include "flow/PrefKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"

namespace lh {

namespace {

// The store's file as the player finds it in the data directory; the message names it.
constexpr const char* kStoreName = "the stored preferences (prefs.sqlite3)";

// A truth value of `key`: absent or 0 is off, 1 on; anything else is reported and read as off.
bool ReadSwitch(const PreferenceStore& prefs, const char* key, const char* what) {
    const int value = prefs.GetInt(key, 0);
    // The comparison yields false for 0 and true for kYes, so both valid values leave here without
    // a report.
    if (value == 0 || value == PrefKeys::kYes) return value == PrefKeys::kYes;
    Log::Error(std::string(kStoreName) + ": \"" + key + "\" holds " + std::to_string(value) +
               ", not 0 (off) or 1 (on); " + what + " stays off until it is switched in the " +
               "settings, and the stored value is kept until then");
    return false;
}

}  // namespace

ControlSettings& ControlSettings::Of(Engine& engine) {
    // Must be asked before Service, which supplies the instance; afterwards a new one could not be
    // told from a loaded one.
    const bool fresh = engine.FindService<ControlSettings>() == nullptr;
    ControlSettings& settings = engine.Service<ControlSettings>();
    if (fresh) settings.Load(engine);
    return settings;
}

void ControlSettings::Load(Engine& engine) {
    // The setters write through this pointer, so an instance has to come from Of before any of
    // them is called.
    m_engine = &engine;
    const PreferenceStore& prefs = engine.prefs();
    const int mode = prefs.GetInt(PrefKeys::kTouchControls, 0);
    // The range is tested on the integer, so the cast yields only declared modes; a stored 3 fails
    // and leaves the member at Auto.
    if (mode >= static_cast<int>(TouchControlsMode::Auto) &&
        mode <= static_cast<int>(TouchControlsMode::Hidden)) {
        m_touchControls = static_cast<TouchControlsMode>(mode);
    } else {
        Log::Error(std::string(kStoreName) + ": \"" + PrefKeys::kTouchControls + "\" holds " +
                   std::to_string(mode) +
                   ", not 0 (auto), 1 (shown) or 2 (hidden); the touch controls follow the " +
                   "input in use, and the stored value is kept until the setting changes");
    }
    m_coyoteTime = ReadSwitch(prefs, PrefKeys::kCoyoteTime, "coyote time");
    m_jumpBuffer = ReadSwitch(prefs, PrefKeys::kJumpBuffer, "the jump buffer");
}

void ControlSettings::SetTouchControls(TouchControlsMode mode) {
    m_touchControls = mode;
    m_engine->prefs().SetInt(PrefKeys::kTouchControls, static_cast<int>(mode));
}

void ControlSettings::SetCoyoteTime(bool on) {
    m_coyoteTime = on;
    m_engine->prefs().SetInt(PrefKeys::kCoyoteTime, on ? PrefKeys::kYes : 0);
}

void ControlSettings::SetJumpBuffer(bool on) {
    m_jumpBuffer = on;
    m_engine->prefs().SetInt(PrefKeys::kJumpBuffer, on ? PrefKeys::kYes : 0);
}

// Nothing reaches the store, so the player's saved choices are what the next engine loads.
void ControlSettings::UseAssistsForRun(bool coyoteTime, bool jumpBuffer) {
    m_coyoteTime = coyoteTime;
    m_jumpBuffer = jumpBuffer;
}

}  // namespace lh
