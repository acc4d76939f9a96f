#pragma once
// An enemy that walks a platform and turns at its edge or at a wall.

#include <cstdint>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

class Collider2D;
class PhysicsWorld;
class Rigidbody2D;
class TypeRegistry;

class EnemyAI : public Behaviour {
public:
    /// How far below the lowest static collider of the level an enemy leaves play, world units.
    static constexpr float kFallBelowLevel = 10.0f;

    static void Register(TypeRegistry& registry);

    float moveSpeed = 1.0f;           ///< signed horizontal speed, world units per second
    LayerMask ground;                 ///< the probe must touch these to keep walking
    LayerMask wall;                   ///< touching these makes the enemy turn
    Rigidbody2D* rigidbody = nullptr; ///< its own body, fetched before the first frame
    Ref<Collider2D> triggerCollider;  ///< the probe whose contacts decide the turns

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    /// Mirrors the enemy and walks the other way.
    void Reverse();

private:
    /// True when the probe's side of the enemy matches the sign of moveSpeed.
    bool ProbeLeads(const Collider2D& probe) const;

    Ref<Collider2D> m_body;  // its own solid collider: a probe off the ground only means an edge
                             // while this one still stands on something
    bool m_stood = false;    // the body touched the ground at the last physics tick
    bool m_reportedMissing = false;
    // The physics step count at the last turn: a turn rebuilds the probe on the other side at
    // the next step, and until then its contacts are those of the side it left.
    std::uint64_t m_turnedAtStep = ~std::uint64_t{0};
    PhysicsWorld* m_physics = nullptr;
};

}  // namespace lh
