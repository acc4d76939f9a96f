#pragma once
// The one table of stored-preference keys: game progress, settings, user choices and the kit's
// flags. Every behaviour that reads or writes the store names its keys through these constants.

#include <cstdint>
#include <string>
#include <string_view>

namespace lh::PrefKeys {

// Game progress.
inline constexpr const char* kCoins = "coins";                ///< coin balance; seeded 500
inline constexpr const char* kHandPrefix = "Hand";            ///< "Hand"+i: hand i owned when 1
inline constexpr const char* kHandSelected = "HandSelected";  ///< hand worn; seeded 0
inline constexpr const char* kLevelPrefix = "Level";  ///< "Level"+i: level i unlocked when 1
inline constexpr const char* kLevel = "Level";        ///< index of the current level

// Settings.
inline constexpr const char* kIsFirstTime = "IsFirstTime";  ///< 1 once the settings panel ran
inline constexpr const char* kMusic = "Music";              ///< background music on (1) or off
inline constexpr const char* kVolume = "Volume";            ///< effects and loops on (1) or off
inline constexpr const char* kVibration = "vibration";      ///< vibration on (1) or off
/// Pause when the window loses the focus or is minimised in a level: on (1) or off (0). The
/// one setting whose absence means on: it came after the first installations.
inline constexpr const char* kFocusPause = "FocusPause";
/// The control slots: "Key" or "Pad", an action and a slot number ("KeyJump1", "PadLeft2"),
/// each holding a key's number or 0 for none; ControlBindings reads and writes them.
inline constexpr const char* kControlKeyboardPrefix = "Key";
inline constexpr const char* kControlGamepadPrefix = "Pad";
/// On-screen run and jump buttons: 0 (or absent) follow the input in use, 1 always shown,
/// 2 always hidden.
inline constexpr const char* kTouchControls = "TouchControls";
inline constexpr const char* kCoyoteTime = "CoyoteTime";  ///< jump just after an edge: on (1)
inline constexpr const char* kJumpBuffer = "JumpBuffer";  ///< jump on landing: on (1)

// Markers of user choices (written, never read back).
inline constexpr const char* kPolicy = "policy";            ///< menu policy pop-up accepted
inline constexpr const char* kRate = "Rate";                ///< store page opened from rateus
inline constexpr const char* kLevelChange = "LevelChange";  ///< A/B variant: 1 for "b"

// Monetization kit.
inline constexpr const char* kPrivacyPolicy = "PrivacyPolicy";  ///< policy accepted
inline constexpr const char* kRemoveAds = "RemoveAds";          ///< ads switched off
inline constexpr const char* kDevMode = "DevMode";              ///< kit in debug mode
inline constexpr const char* kShowAppOpen = "ShowAppOpen";      ///< presence only
inline constexpr const char* kFirstTimeHack = "FirstTimeHack";  ///< presence only

/// Seeded balance of a fresh installation.
inline constexpr std::int32_t kSeedCoins = 500;

/// A truth value in the store is yes only when it holds exactly this.
inline constexpr std::int32_t kYes = 1;

/// "Hand" followed by `index` in plain decimal ("Hand0").
inline std::string HandKey(std::int32_t index) { return kHandPrefix + std::to_string(index); }
/// "Hand" followed by a hand button's name, which is its index in decimal.
inline std::string HandKey(std::string_view buttonName) {
    return std::string(kHandPrefix).append(buttonName);
}
/// "Level" followed by `index` in plain decimal ("Level0").
inline std::string LevelKey(std::int32_t index) { return kLevelPrefix + std::to_string(index); }
/// "Level" followed by a level button's name, which is its index in decimal.
inline std::string LevelKey(std::string_view buttonName) {
    return std::string(kLevelPrefix).append(buttonName);
}

}  // namespace lh::PrefKeys
