#pragma once
// The physics world of one engine (Box2D inside): steps in each fixed step, moves transforms,
// delivers contact-begin events and answers queries.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

namespace physics {
class WorldImpl;
}  // namespace physics
class Collider2D;

/// The engine's physics service, reached through PhysicsWorld::Of(engine) (or the Physics2D
/// facade). In each fixed step, right after FixedUpdate, Step runs: transforms that changed
/// move their bodies; Box2D steps (8 velocity, 3 position iterations); moved bodies move their
/// transforms; then the contact-begin events of the step reach live behaviours on the
/// collider's object and, for a child collider, on its body's object, on both sides of each
/// contact. Units are world units (metres), seconds and kilograms.
class PhysicsWorld : public EngineService {
public:
    /// Box2D solver iterations per step.
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    /// Made by Engine::Service; use Of, which also hooks the world into the frame.
    PhysicsWorld();
    /// Unhooks the world from the frame; Box2D's world goes with it.
    ~PhysicsWorld() override;

    /// The world of `engine`, made and hooked into its fixed steps on first use.
    static PhysicsWorld& Of(Engine& engine);

    /// One step of `seconds`: transforms to bodies, the Box2D step, bodies to transforms,
    /// contact events. The engine calls it; benchmarks and tools may call it directly (not
    /// from inside a contact handler).
    void Step(float seconds);
    /// Moves bodies and static colliders to their transforms now, as the next step would.
    /// Queries otherwise see the world as of the last step (colliders added since included).
    void SyncTransforms();

    /// Gravity in world units per second squared (default (0, -9.81)).
    Vector2 gravity() const;
    /// Sets gravity, world units per second squared.
    void SetGravity(Vector2 gravity);

    /// Stops (or, with `ignore` false, restores) contacts between colliders on layers `a` and
    /// `b`. All layers meet by default. Indices outside 0..31 are refused with an error line.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// True when contacts between layers `a` and `b` are off.
    bool GetIgnoreLayerCollision(int a, int b) const;

    /// Fills `results` with every collider (solid or trigger) on `layers` that overlaps the
    /// circle; each collider once. Returns the count. `results` keeps its capacity.
    int OverlapCircle(Vector2 center, float radius, LayerMask layers,
                      std::vector<Collider2D*>& results);

    /// Number of Box2D bodies now in the world (static colliders share one until they move).
    int BodyCount() const;
    /// Steps taken so far; a collider rebuilt after step n has known contacts from step n + 1.
    std::uint64_t StepCount() const;
    /// Lowest y of the colliders without a Rigidbody2D, as they were placed, in world units
    /// (the bottom of a level's tiles); +infinity without any.
    float StaticFloor() const;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    friend class physics::WorldImpl;

    std::unique_ptr<physics::WorldImpl> m_impl;
    Engine* m_engine = nullptr;
    int m_hook = 0;
};

}  // namespace lh
