#pragma once
// Names of the Android classes and members that the engine itself defines.

#include <string_view>

namespace lh::java {

/// The engine's Android player class, through which the engine runs the app on Android.
inline constexpr std::string_view kPlayerClass = "com.ledgehop.engine.LedgehopPlayer";
/// Its static object field that holds the current activity.
inline constexpr std::string_view kCurrentActivityField = "currentActivity";

}  // namespace lh::java
