/*
 * Answers each clock query from the TimeState of the engine that is current at the moment of the
 * call; nothing is cached here. During a fixed step, time() and deltaTime() switch to the physics
 * clock.
 */
#include "platform/core/Time.hpp"

#include <string>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"

namespace lh {

namespace {
TimeState& Now() { return Engine::Current().time(); }
}  // namespace

float Time::time() {
    const TimeState& t = Now();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::deltaTime() {
    const TimeState& t = Now();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Now().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Now().fixedDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(Now().realtimeSinceStartup); }
float Time::timeScale() { return Now().timeScale; }
std::uint64_t Time::frameCount() { return Now().frameCount; }

void Time::SetTimeScale(float scale) {
    // Written as a negation so that NaN, for which the comparison is false, is refused together
    // with negative values.
    if (!(scale >= 0)) {
        Log::Error("Time: time scale " + std::to_string(scale) + " refused; it must be 0 or more");
        return;
    }
    Now().timeScale = scale;
}

}  // namespace lh
