#pragma once
// Game time as the behaviours read it.

#include <cstdint>

namespace lh {

/// The engine's clocks for the current frame. Seconds throughout.
struct TimeState {
    double time = 0;                  ///< scaled game time since start
    double unscaledTime = 0;          ///< unscaled time since start, as frames advanced it
    double realtimeSinceStartup = 0;  ///< wall-clock time since the engine started
    double fixedTime = 0;             ///< game time of the last fixed step
    float deltaTime = 0;              ///< this frame's duration times the time scale
    float unscaledDeltaTime = 0;      ///< this frame's duration
    float timeScale = 1;              ///< 0 freezes fixed steps, waits, delayed calls, tweens
    float fixedDeltaTime = 0.02f;     ///< the physics step
    float maximumDeltaTime = 1.0f / 3.0f;  ///< a longer frame is clamped so physics never jumps
    std::uint64_t frameCount = 0;     ///< frames completed since start
    bool inFixedStep = false;         ///< true while FixedUpdate and the physics step run
};

/// Static access to the running engine's clocks, for the system's code.
class Time {
public:
    /// Scaled game time since start.
    static float time();
    /// In FixedUpdate the physics step, elsewhere the frame's scaled duration.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float realtimeSinceStartup();
    static float timeScale();
    /// Sets the time scale (0 or more; a negative value is refused with an error line).
    static void SetTimeScale(float scale);
    static std::uint64_t frameCount();
};

}  // namespace lh
