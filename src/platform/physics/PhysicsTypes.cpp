/*
 * Binds field names in scene files to members of the physics components, and attaches range checks
 * to the fields that need them. The fields shared by all colliders are listed once under
 * Collider2D, which each concrete shape then names as its base.
 */
#include "platform/physics/PhysicsTypes.hpp"

#include <string>

#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CapsuleCollider2D.hpp"
#include "platform/physics/ChainCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/EdgeCollider2D.hpp"
#include "platform/physics/PolygonCollider2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {

namespace {

// Checks of field values that Box2D cannot take (a body without mass, a shape without area,
// negative damping): refused at load, naming object, component and field.
void Positive(float v, FieldContext& ctx) {
    // Negated on purpose: every comparison with NaN is false, so !(v > 0) refuses NaN, while v <=
    // 0 would let it through.
    if (!(v > 0)) ctx.Fail("must be above 0, found " + std::to_string(v));
}
void NotNegative(float v, FieldContext& ctx) {
    if (!(v >= 0)) ctx.Fail("must be 0 or more, found " + std::to_string(v));
}
void PositiveSize(Vector2 v, FieldContext& ctx) {
    // Each side is tested on its own, so -1 x -1 fails even though its area would come out
    // positive.
    if (!(v.x > 0) || !(v.y > 0))
        ctx.Fail("both sides must be above 0, found " + std::to_string(v.x) + " x " +
                 std::to_string(v.y));
}

}  // namespace

// The member pointers name private fields, which classes such as Rigidbody2D open by declaring
// this function a friend. They point at the fields themselves, not at setters, so a check made in
// a setter, such as the one in SetMass, has to be repeated here as a validator.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::m_bodyType)
        .Field("mass", &Rigidbody2D::m_mass, Positive)
        .Field("gravityScale", &Rigidbody2D::m_gravityScale)
        .Field("freezeRotation", &Rigidbody2D::m_freezeRotation)
        .Field("drag", &Rigidbody2D::m_drag, NotNegative)
        .Field("angularDrag", &Rigidbody2D::m_angularDrag, NotNegative)
        .Field("velocity", &Rigidbody2D::m_velocity);
    registry.Register<Collider2D>("Collider2D")
        .Field("isTrigger", &Collider2D::m_isTrigger)
        .Field("offset", &Collider2D::m_offset)
        .Field("sharedMaterial", &Collider2D::m_material);
    registry.Register<BoxCollider2D>("BoxCollider2D")
        .Base<Collider2D>()
        .Field("size", &BoxCollider2D::m_size, PositiveSize)
        .Field("edgeRadius", &BoxCollider2D::m_edgeRadius, NotNegative);
    registry.Register<CircleCollider2D>("CircleCollider2D")
        .Base<Collider2D>()
        .Field("radius", &CircleCollider2D::m_radius, Positive);
    registry.Register<CapsuleCollider2D>("CapsuleCollider2D")
        .Base<Collider2D>()
        .Field("size", &CapsuleCollider2D::m_size, PositiveSize)
        .Field("direction", &CapsuleCollider2D::m_direction);
    // The points carry no validator here. Whether they enclose an area also depends on the
    // object's scale, so ShapeBuilder::Polygon judges them when the shape is described.
    registry.Register<PolygonCollider2D>("PolygonCollider2D")
        .Base<Collider2D>()
        .Field("points", &PolygonCollider2D::m_points);
    registry.Register<EdgeCollider2D>("EdgeCollider2D")
        .Base<Collider2D>()
        .Field("points", &EdgeCollider2D::m_points);
    registry.Register<ChainCollider2D>("ChainCollider2D")
        .Base<Collider2D>()
        .Field("points", &ChainCollider2D::m_points)
        .Field("loop", &ChainCollider2D::m_loop);
}

}  // namespace lh
