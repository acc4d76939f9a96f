#pragma once
// A circle collider.

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// A circle; under a non-uniform scale its radius follows the larger scale axis.
class CircleCollider2D final : public Collider2D {
public:
    /// Radius in local units (default 0.5).
    float radius() const { return m_radius; }
    /// Sets the radius; the shape is rebuilt at once.
    void SetRadius(float radius);

    const char* TypeName() const override { return "CircleCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    float m_radius = 0.5f;
};

}  // namespace lh
