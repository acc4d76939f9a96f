/*
 * Moves its own object a fraction of the way toward a target on each step. FixedUpdate and
 * LateUpdate both lead to Interpolate, and m_UseFixedUpdate lets just one of them through. Both
 * also stop once the level is over.
 */
#include "gameplay/BasicCameraTracker.hpp"

#include "flow/Main.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void BasicCameraTracker::Register(TypeRegistry& registry) {
    using Self = BasicCameraTracker;
    registry.Register<BasicCameraTracker>("BasicCameraTracker")
        .Field("m_Target", &Self::m_Target)
        .Field("m_InterpolationFactor", &Self::m_InterpolationFactor)
        .Field("m_UseFixedUpdate", &Self::m_UseFixedUpdate)
        .Field("m_ZDistance", &Self::m_ZDistance)
        .Field("main", &Self::main)
        .Method("Interpolate", &Self::Interpolate);
}

bool BasicCameraTracker::LevelOver() {
    if (Main* m = main.Get()) return m->isover;
    if (!m_reportedNoMain)
        Log::Error("BasicCameraTracker on " + gameObject().Path() +
                   ": main is not set; the camera holds still");
    m_reportedNoMain = true;
    // Counting a missing controller as a finished level stops both update paths.
    return true;
}

void BasicCameraTracker::FixedUpdate() {
    if (LevelOver()) return;
    if (m_UseFixedUpdate) Interpolate(Time::fixedDeltaTime());
}

void BasicCameraTracker::LateUpdate() {
    if (GameManager::Instance().ForPause || LevelOver() || m_UseFixedUpdate) return;
    Interpolate(Time::deltaTime());
}

void BasicCameraTracker::Interpolate(float dt) {
    GameObject* target = m_Target.Get();
    // Checked here too because FixedUpdate does not test for pause and Interpolate is also
    // registered as a callable method.
    if (GameManager::Instance().ForPause || !target) return;
    Vector3 desired = target->transform().Position();
    desired.z -= m_ZDistance;
    Vector3 current = transform().Position();
    // With a factor of 5 and dt 0.02 the step covers 0.1 of the remaining distance; a product
    // above 1 would overshoot.
    transform().SetPosition(current + (desired - current) * (m_InterpolationFactor * dt));
}

}  // namespace lh
