#pragma once
// Internal: the Box2D world of one engine and the bookkeeping that ties its bodies and
// fixtures to scene objects.

#include <box2d/b2_world.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.hpp"
#include "platform/core/Transform.hpp"
#include "platform/physics/ContactRecorder.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/physics/PhysicsRecords.hpp"

namespace lh {
enum class RigidbodyType2D;
}  // namespace lh

namespace lh::physics {

/// Everything PhysicsWorld does, with Box2D in view.
class WorldImpl {
public:
    /// An empty world: gravity (0, -9.81), all layers meeting, one shared static body.
    WorldImpl();
    /// Leaves every record pointing at nothing: Box2D frees its objects with the world.
    ~WorldImpl();
    /// Not copyable: Box2D's callbacks point at this object.
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    /// The Box2D world (gravity, counts).
    b2World& world() { return m_world; }
    const b2World& world() const { return m_world; }

    // --- membership: called by the components ------------------------------------------------
    /// Puts the collider on the body it belongs on now, or takes it out.
    void RefreshCollider(Collider2D& collider);
    /// The collider goes for good (its component is being removed).
    void ForgetCollider(Collider2D& collider);
    /// Rebuilds the fixtures after a shape field changed.
    void ShapeChanged(Collider2D& collider);
    /// The collider's object is on another layer: its fixtures are filtered again.
    void LayerChanged(Collider2D& collider);
    /// Remakes the fixtures as sensors or solids; their contacts begin anew.
    void TriggerChanged(Collider2D& collider);
    /// New friction and bounciness on the fixtures and their contacts.
    void MaterialChanged(Collider2D& collider);
    /// Makes the Box2D body and takes in the colliders that belong on it.
    void EnableBody(Rigidbody2D& rigidbody);
    /// Keeps the velocity, removes the body; its colliders go static or out.
    void DisableBody(Rigidbody2D& rigidbody);
    /// A Rigidbody2D joined (+1) or left (-1) `object` in the world.
    void CountRigidbody(const GameObject& object, int change);
    /// Gives the body the mass its Rigidbody2D asks for, spread over its solid fixtures.
    static void ApplyMass(BodyRecord& body);
    /// Box2D's name for a body type.
    static b2BodyType ToBox2D(RigidbodyType2D type);
    /// Teleports a body (keeps its velocity) and wakes what it touches.
    static void MoveBody(BodyRecord& body, b2Vec2 position, float angle);

    // --- the step -----------------------------------------------------------------------------
    /// Sync, Box2D step, write-back, contact events.
    void Step(float seconds);
    /// Bodies and colliders follow their transforms.
    void SyncTransforms();

    // --- queries and settings -----------------------------------------------------------------
    /// Colliders on `layers` overlapping the circle, each once.
    int OverlapCircle(b2Vec2 center, float radius, LayerMask layers,
                      std::vector<Collider2D*>& results);
    /// Contacts of the last step that touch `record`'s fixtures, solid or trigger.
    static bool IsTouchingLayers(const ColliderRecord& record, LayerMask layers);
    /// The layers of what those contacts touch.
    static LayerMask TouchedLayers(const ColliderRecord& record);
    /// Contacts of the last step between `record`'s fixtures and `other`.
    static bool IsTouching(const ColliderRecord& record, const Collider2D& other);
    /// Turns contacts between two layers on or off (0..31, checked by the caller).
    void SetLayerCollision(int a, int b, bool collide);
    /// True when layers `a` and `b` meet.
    bool LayersCollide(int a, int b) const;
    /// Box2D bodies in the world.
    int BodyCount() const { return m_world.GetBodyCount(); }
    /// Steps taken so far.
    std::uint64_t StepCount() const { return m_steps; }
    /// Lowest y of the fixtures' boxes on bodies without a Rigidbody2D; +infinity without any.
    /// Kept until such a collider joins, leaves or is rebuilt.
    float StaticFloor();

private:
    static constexpr std::array<std::uint32_t, 32> AllLayersCollide() {
        std::array<std::uint32_t, 32> all{};
        for (auto& row : all) row = 0xFFFFFFFFu;
        return all;
    }
    struct Delivery {
        ContactEvent event;
        Ref<Collider2D> a, b;
        Ref<Rigidbody2D> bodyA, bodyB;
    };

    void Host(ColliderRecord& record, BodyRecord& body);
    void Unhost(ColliderRecord& record, bool rebuilding);
    void Rebuild(ColliderRecord& record, bool rebuilding);
    std::vector<ShapeSpec> Describe(ColliderRecord& record);
    void CreateFixtures(ColliderRecord& record);
    void DestroyFixtures(ColliderRecord& record, bool rebuilding);
    void Promote(ColliderRecord& record);
    void AddBody(BodyRecord& body);
    void RemoveBody(BodyRecord& body);
    BodyRecord* WantedHost(Collider2D& collider);
    /// What GetComponentInParent<Rigidbody2D> finds, searching only objects that hold one.
    Rigidbody2D* NearestRigidbody(const GameObject& object) const;
    void SyncBody(BodyRecord& body);
    void SyncColliders(bool freshOnly);
    /// A collider away from its body's object: its transform logs its moves for the next sync.
    void Watch(ColliderRecord& record);
    void Unwatch(ColliderRecord& record);
    /// Before a query: colliders and bodies added since the last step follow their transforms.
    void SyncFresh();
    void ClearFresh();
    void WriteBack();
    void Deliver();
    void DeliverSide(const Delivery& d, bool sideA);

    std::array<std::uint32_t, 32> m_collides = AllLayersCollide();
    ContactRecorder m_recorder;
    b2World m_world;
    BodyRecord m_shared;                       // static colliders that never moved
    std::vector<BodyRecord*> m_bodies;         // bodies that follow an object
    std::vector<ColliderRecord*> m_colliders;  // colliders in the simulation
    std::vector<ColliderRecord*> m_scratch;
    // Colliders not on their body's object, by transform. Only their transforms (moved
    // themselves or through an ancestor) can change their placement on the body, so a sync
    // looks at the moved ones of them instead of every collider's chain of parents.
    std::unordered_map<Transform*, std::vector<ColliderRecord*>> m_watched;
    std::vector<Transform*> m_moved;  // see Transform::SetMoveLog
    std::vector<Transform*> m_movedScratch;
    // Objects in the world holding Rigidbody2D components, with how many. A tile layer's
    // collider object may hold thousands of colliders: searching all its components for a body
    // each time one of them is placed would make loading a level quadratic.
    std::unordered_map<const GameObject*, int> m_rigidbodyObjects;
    std::vector<Delivery> m_deliveries;
    bool m_anyFresh = false;
    std::uint64_t m_steps = 0;
    float m_staticFloor = 0;
    bool m_staticFloorKnown = false;
};

}  // namespace lh::physics
