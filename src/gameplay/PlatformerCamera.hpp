#pragma once
// A camera follower for platforming: it looks ahead like CameraController, but frames the
// ground the character stands on instead of the character itself, so a jump does not move the
// view, the floor below stays in sight above the banner, and a fall out of the level does not
// drag the view off the level.

#include <cstdint>
#include <limits>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Camera;
class GameObject;
class PlayerController;
class TypeRegistry;

class PlatformerCamera : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    /// Vertical speed of the feet below which a grounded character may be standing, world units
    /// per second.
    static constexpr float kStillSpeed = 0.5f;
    /// How long the character must be grounded and still to count as standing, seconds: the
    /// first physics tick of a jump is still grounded, and the ground probes also find walls,
    /// so a character sliding down the side of a pit is "grounded" too.
    static constexpr float kSettleSeconds = 0.12f;

    float damping = 9.0f;         ///< horizontal top speed toward the target, world units/s
    float verticalSpeed = 12.0f;  ///< vertical top speed toward the target, world units/s
    Vector2 offset;               ///< x: look-ahead (sign ignored); y: height above the ground
    float riseAllowance = 3.5f;   ///< rise of the feet above the ground that the view lets pass
    float bannerShare = 0.15f;    ///< share of the screen height that a banner covers at the bottom
    bool faceLeft = false;        ///< the look-ahead points to the left
    Ref<GameObject> player;       ///< the followed character
    std::int32_t lastX = 0;       ///< the character's rounded x as of the last frame

    void Start() override;
    void LateUpdate() override;

    /// World height the view is framed on: the ground last stood on, or the character's feet
    /// while it falls toward lower ground or rises far above.
    float groundLine() const { return m_groundLine; }

private:
    /// Grounded and still for kSettleSeconds, counted in frames of `dt` seconds.
    bool Standing(float feetY, float dt);
    void FollowGround(float feetY, float dt);
    Vector3 Target(Vector3 playerPosition, float z) const;
    /// How much higher the camera sits on a screen narrower than its camera's reference aspect,
    /// so the band above the banner starts where it does at the reference aspect.
    float NarrowScreenLift() const;

    PlayerController* m_controller = nullptr;
    Camera* m_camera = nullptr;
    float m_groundLine = 0.0f;
    float m_lastFeetY = 0.0f;
    float m_stillFor = 0.0f;  // seconds grounded and still so far
    /// The lowest ground stood on: a fall past it (out of the level) leaves the view there.
    float m_floor = std::numeric_limits<float>::infinity();
};

}  // namespace lh
