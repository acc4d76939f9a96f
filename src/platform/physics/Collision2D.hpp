#pragma once
// What a behaviour learns about a solid contact that began.

#include <array>

#include "platform/core/Math.hpp"

namespace lh {

class Collider2D;
class GameObject;
class Rigidbody2D;

/// One point of a contact, in world units.
struct ContactPoint2D {
    Vector2 point;         ///< where the surfaces meet
    Vector2 normal;        ///< unit normal, pointing from the other collider toward ours
    float separation = 0;  ///< negative while the surfaces overlap
};

/// A solid contact that began in the last physics step, seen from one of its two colliders.
/// Valid during the OnCollisionEnter2D call only.
struct Collision2D {
    Collider2D* collider = nullptr;    ///< the other collider
    GameObject* gameObject = nullptr;  ///< the other collider's object
    Rigidbody2D* rigidbody = nullptr;  ///< the body the other collider moves with; null when static
    Collider2D* otherCollider = nullptr;    ///< our collider
    Rigidbody2D* otherRigidbody = nullptr;  ///< the body our collider moves with; null when static
    Vector2 relativeVelocity;  ///< the other side's velocity minus ours at the contact, as it began
    int contactCount = 0;      ///< 1 or 2
    std::array<ContactPoint2D, 2> contacts{};  ///< the first contactCount are valid

    /// Contact point `index` (0 <= index < contactCount).
    const ContactPoint2D& GetContact(int index) const {
        return contacts.at(static_cast<std::size_t>(index));
    }
};

}  // namespace lh
