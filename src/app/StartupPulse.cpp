/*
 * Animates the object's scale through a chain of tweens: Start logs the text and calls Grow, whose
 * completion starts Pulse, and from then on Pulse restarts itself without an end condition.
 */
#include "app/StartupPulse.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

void StartupPulse::Register(TypeRegistry& registry) {
    registry.Register<StartupPulse>("StartupPulse")
        .Field("growSeconds", &StartupPulse::growSeconds)
        .Field("pulseScale", &StartupPulse::pulseScale)
        .Field("pulseSeconds", &StartupPulse::pulseSeconds)
        .Field("readyText", &StartupPulse::readyText);
}

void StartupPulse::Start() {
    Log::Debug(readyText);
    Grow();
}

void StartupPulse::Grow() {
    // Scale starts at zero in x and y, so the growth begins from nothing.
    transform().SetLocalScale({0, 0, 1});
    tween::Scale(transform(), 1.0f, growSeconds).OnComplete([this] { Pulse(true); });
}

void StartupPulse::Pulse(bool up) {
    // Each half-pulse starts in the completion of the last: a chain, never two at once.
    tween::Scale(transform(), up ? pulseScale : 1.0f, pulseSeconds)
        .SetEase(Ease::InOutSine)
        .OnComplete([this, up] {
            // A pulse counts once the shrinking half ends, so up then down adds one.
            if (!up) ++m_pulses;
            Pulse(!up);
        });
}

}  // namespace lh
