#pragma once
// The jump-tile sensor under the character: while the character stands over a jump tile, the
// tile squashes and springs back and the character is launched straight up.

#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

class Collider2D;
class PlayerController;
class Rigidbody2D;
class TypeRegistry;

/// A child of the character. Its own scale tweens (to the 1 it already has) time the launch.
class DownwardRaycast final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    static constexpr float kSearchRadius = 0.3f;     // world units around the sensor
    static constexpr float kLaunchDelay = 0.1f;      // seconds from detection to launch
    static constexpr float kLaunchImpulse = 10.0f;   // along world up
    static constexpr float kRecoverSeconds = 0.2f;   // from launch until isjump clears
    static constexpr float kTileSquashScale = 0.75f;
    static constexpr float kTileSquashSeconds = 0.2f;  // down, and again back up to 1

    LayerMask layerMask;              ///< layers of the jump tiles
    bool isjump = false;              ///< a launch is under way (detection to 0.3 s later)
    Ref<PlayerController> player;     ///< its ground state gates a launch
    Ref<Rigidbody2D> rb;              ///< the body launched (the character's)
    std::vector<Ref<Collider2D>> colliders;  ///< jump tiles found by the last check

    /// Every frame: looks for jump tiles under the sensor and launches a grounded character.
    void Update() override;

private:
    void Launch();
    void ReportMissing(const char* field);

    std::vector<Collider2D*> m_hits;  // query scratch, capacity kept between frames
    bool m_reportedMissing = false;
};

}  // namespace lh
