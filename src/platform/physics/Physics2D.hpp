#pragma once
// Static access to the running engine's physics world, for the system's code:
//
//   Physics2D::OverlapCircleNonAlloc(foot.Position().xy(), 0.2f, hits, groundMask);

#include <vector>

#include "platform/core/Math.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

class Collider2D;

/// Queries and settings of the running engine's PhysicsWorld.
class Physics2D {
public:
    /// Every collider (solid or trigger) on `layers` overlapping the circle, each once.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                                     LayerMask layers = LayerMask::Everything());
    /// As OverlapCircleAll into `results` (cleared first, capacity kept); returns the count.
    static int OverlapCircleNonAlloc(Vector2 point, float radius, std::vector<Collider2D*>& results,
                                     LayerMask layers = LayerMask::Everything());
    /// One collider overlapping the circle, or null.
    static Collider2D* OverlapCircle(Vector2 point, float radius,
                                     LayerMask layers = LayerMask::Everything());

    /// Stops (or restores) contacts between layers `a` and `b` (0..31); all meet by default.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// True when contacts between layers `a` and `b` are off.
    static bool GetIgnoreLayerCollision(int a, int b);

    /// World gravity, world units per second squared; (0, -9.81) by default.
    static Vector2 gravity();
    /// Sets the world's gravity, world units per second squared.
    static void SetGravity(Vector2 gravity);

    /// Moves bodies and colliders to their transforms now instead of at the next step.
    static void SyncTransforms();
};

}  // namespace lh
