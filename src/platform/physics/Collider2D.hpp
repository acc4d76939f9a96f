#pragma once
// Base of the 2D colliders: the shape a scene object has in the physics world.

#include <memory>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/physics/PhysicsMaterial2D.hpp"

namespace lh {

namespace physics {
struct ColliderRecord;
class ShapeBuilder;
class WorldImpl;
}  // namespace physics
class Rigidbody2D;
class TypeRegistry;

/// A shape in the physics world while it is enabled and its object is active; disabling it or
/// deactivating the object takes it out (no contacts, not found by queries). It moves with the
/// nearest Rigidbody2D on its object or an ancestor; without one it is static. Its size follows
/// its object's scale (absolute values: a mirrored object keeps its shape); a shape that is
/// empty after scaling takes no part and is reported once in the log. The object's layer
/// decides what it meets (Physics2D's collision matrix) and which queries find it.
class Collider2D : public Behaviour {
public:
    /// Out of the simulation by then (OnDetached ran).
    ~Collider2D() override;

    /// A trigger (Box2D sensor) reports OnTriggerEnter2D and lets everything pass.
    bool isTrigger() const { return m_isTrigger; }
    /// Makes the collider a trigger or solid; its contacts begin anew.
    void SetIsTrigger(bool trigger);
    /// Centre of the shape in the object's local units.
    Vector2 offset() const { return m_offset; }
    /// Moves the shape on its object; rebuilt at once, touching contacts go on.
    void SetOffset(Vector2 offset);
    /// Friction and bounciness.
    const PhysicsMaterial2D& sharedMaterial() const { return m_material; }
    /// Sets friction and bounciness, for existing contacts too.
    void SetSharedMaterial(const PhysicsMaterial2D& material);

    /// The body this collider moves with (the nearest Rigidbody2D on its object or an
    /// ancestor); null for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    /// True when, after the last physics step, this collider touches a collider (solid or
    /// trigger) on one of `layers`. Contacts need a dynamic body on one side.
    bool IsTouchingLayers(LayerMask layers = LayerMask::Everything()) const;
    /// The layers of everything touching it at the last step: one scan for several masks.
    LayerMask TouchedLayers() const;
    /// True when, after the last physics step, this collider touches `other`.
    bool IsTouching(const Collider2D& other) const;
    /// True while the collider takes part in the simulation.
    bool IsSimulated() const;

    /// The component type's name, for messages ("BoxCollider2D").
    virtual const char* TypeName() const = 0;

protected:
    Collider2D();
    /// Subclasses call this when a shape field changes; the shape is rebuilt at once.
    void ShapeChanged();
    /// Describes the shape in the object's local units (offset included).
    virtual void Describe(physics::ShapeBuilder& shapes) const = 0;

private:
    friend class physics::WorldImpl;
    friend void RegisterPhysicsTypes(TypeRegistry& registry);

    void OnEnable() override;
    void OnDisable() override;
    void OnDetached() override;
    void OnLayerChanged() override;

    bool m_isTrigger = false;
    Vector2 m_offset;
    PhysicsMaterial2D m_material;
    bool m_detached = false;
    std::unique_ptr<physics::ColliderRecord> m_record;
};

}  // namespace lh
