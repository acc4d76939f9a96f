#include "platform/physics/PhysicsTypes.hpp"

#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CapsuleCollider2D.hpp"
#include "platform/physics/ChainCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/EdgeCollider2D.hpp"
#include "platform/physics/PolygonCollider2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::m_bodyType)
        .Field("mass", &Rigidbody2D::m_mass)
        .Field("gravityScale", &Rigidbody2D::m_gravityScale)
        .Field("freezeRotation", &Rigidbody2D::m_freezeRotation)
        .Field("drag", &Rigidbody2D::m_drag)
        .Field("angularDrag", &Rigidbody2D::m_angularDrag)
        .Field("velocity", &Rigidbody2D::m_velocity);
    registry.Register<Collider2D>("Collider2D")
        .Field("isTrigger", &Collider2D::m_isTrigger)
        .Field("offset", &Collider2D::m_offset)
        .Field("sharedMaterial", &Collider2D::m_material);
    registry.Register<BoxCollider2D>("BoxCollider2D")
        .Base<Collider2D>()
        .Field("size", &BoxCollider2D::m_size)
        .Field("edgeRadius", &BoxCollider2D::m_edgeRadius);
    registry.Register<CircleCollider2D>("CircleCollider2D")
        .Base<Collider2D>()
        .Field("radius", &CircleCollider2D::m_radius);
    registry.Register<CapsuleCollider2D>("CapsuleCollider2D")
        .Base<Collider2D>()
        .Field("size", &CapsuleCollider2D::m_size)
        .Field("direction", &CapsuleCollider2D::m_direction);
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
