#include "gameplay/PlatformerCamera.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/CameraController.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Camera.hpp"

namespace lh {

void PlatformerCamera::Register(TypeRegistry& registry) {
    using Self = PlatformerCamera;
    registry.Register<PlatformerCamera>("PlatformerCamera")
        .Field("damping", &Self::damping)
        .Field("verticalSpeed", &Self::verticalSpeed)
        .Field("offset", &Self::offset)
        .Field("riseAllowance", &Self::riseAllowance)
        .Field("bannerShare", &Self::bannerShare)
        .Field("faceLeft", &Self::faceLeft)
        .Field("player", &Self::player);
}

void PlatformerCamera::Start() {
    offset.x = std::fabs(offset.x);
    m_camera = GetComponent<Camera>();
    GameObject* followed = player.Get();
    if (!followed) {
        Log::Error("PlatformerCamera on " + gameObject().Path() + ": player is not set");
        return;
    }
    m_controller = followed->GetComponent<PlayerController>();
    if (!m_controller)
        Log::Error("PlatformerCamera on " + gameObject().Path() + ": '" + followed->Path() +
                   "' has no PlayerController; the view follows its height as it goes");

    Vector3 p = followed->transform().Position();
    lastX = CameraController::RoundHalfToEven(p.x);
    m_groundLine = m_lastFeetY = p.y;
    m_floor = p.y;  // the start point is on the level, even before the first landing
    transform().SetPosition(Target(p, transform().Position().z));
}

bool PlatformerCamera::Standing(float feetY, float dt) {
    const float rise = std::fabs(feetY - m_lastFeetY);
    m_lastFeetY = feetY;
    if (!m_controller) return true;
    // A ledge sequence moves the character by tweens and leaves isGrounded as it was.
    bool still = m_controller->isGrounded && !m_controller->isclimbing && rise <= kStillSpeed * dt;
    m_stillFor = still ? m_stillFor + dt : 0.0f;
    return still && m_stillFor >= kSettleSeconds;
}

void PlatformerCamera::FollowGround(float feetY, float dt) {
    if (Standing(feetY, dt)) {
        m_groundLine = feetY;  // landed: the view moves to the new ground, up or down
        m_floor = std::min(m_floor, feetY);
    } else if (feetY < m_groundLine) {
        // Falling toward lower ground is followed at once, but never below the lowest ground
        // stood on, so a fall into a pit leaves the view on the level.
        m_groundLine = std::max(feetY, m_floor);
    } else if (feetY > m_groundLine + riseAllowance) {
        m_groundLine = feetY - riseAllowance;  // a launch far above the view
    }
}

float PlatformerCamera::NarrowScreenLift() const {
    if (!m_camera) return 0.0f;
    return (m_camera->HalfHeight() - m_camera->orthographicSize) * (1.0f - 2.0f * bannerShare);
}

Vector3 PlatformerCamera::Target(Vector3 p, float z) const {
    return {faceLeft ? p.x - offset.x : p.x + offset.x,
            m_groundLine + offset.y + NarrowScreenLift(), z};
}

void PlatformerCamera::LateUpdate() {
    GameObject* followed = player.Get();
    if (!followed) return;
    Vector3 p = followed->transform().Position();
    std::int32_t roundedX = CameraController::RoundHalfToEven(p.x);
    // As CameraController: only a change of the rounded x turns the look-ahead.
    if (lastX < roundedX)
        faceLeft = false;
    else if (lastX > roundedX)
        faceLeft = true;
    lastX = roundedX;
    float dt = Time::deltaTime();
    FollowGround(p.y, dt);

    Vector3 current = transform().Position();
    Vector3 target = Target(p, current.z);
    transform().SetPosition({mathf::MoveTowards(current.x, target.x, damping * dt),
                             mathf::MoveTowards(current.y, target.y, verticalSpeed * dt),
                             current.z});
}

}  // namespace lh
