#pragma once
// The settings panel that sits on the main camera of the gameplay scene, as the level
// controller and its countdown reach it for the background music.

#include "flow/SettingPopup.hpp"

namespace lh {

/// The SettingPopup on the main camera, or null with an error line naming `caller` when there
/// is no main camera or it carries no settings panel.
SettingPopup* MainCameraSettings(const char* caller);

}  // namespace lh
