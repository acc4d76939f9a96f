#pragma once
// Registration of the physics components with a scene-file registry.

namespace lh {

class TypeRegistry;

/// Registers Rigidbody2D, Collider2D and every collider type with the fields scene files set:
/// Rigidbody2D bodyType, mass, gravityScale, freezeRotation, drag, angularDrag, velocity;
/// every collider isTrigger, offset, sharedMaterial; BoxCollider2D size, edgeRadius;
/// CircleCollider2D radius; CapsuleCollider2D size, direction; PolygonCollider2D,
/// EdgeCollider2D and ChainCollider2D points; ChainCollider2D loop. Safe to call again.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace lh
