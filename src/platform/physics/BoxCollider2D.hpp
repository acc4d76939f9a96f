#pragma once
// A box collider.

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// An axis-aligned box in its object's local space (rotated and scaled with the object).
class BoxCollider2D final : public Collider2D {
public:
    /// Width and height in local units (default 1 x 1).
    Vector2 size() const { return m_size; }
    /// Sets the size; the shape is rebuilt at once.
    void SetSize(Vector2 size);
    /// Rounds the corners and grows the box by this much on every side (local units, 0 or
    /// more).
    float edgeRadius() const { return m_edgeRadius; }
    /// Sets the rounding; a negative radius leaves the box out (with a warning).
    void SetEdgeRadius(float radius);

    const char* TypeName() const override { return "BoxCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    Vector2 m_size{1, 1};
    float m_edgeRadius = 0;
};

}  // namespace lh
