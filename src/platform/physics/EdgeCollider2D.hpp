#pragma once
// An edge collider: an open line of segments.

#include <vector>

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// Two-sided segments joining consecutive points (local units): solid from both sides,
/// enclosing nothing. A dynamic body needs other colliders for mass.
class EdgeCollider2D final : public Collider2D {
public:
    /// The line (default: from (-0.5, 0) to (0.5, 0)); needs two distinct points.
    const std::vector<Vector2>& points() const { return m_points; }
    /// Sets the line; it is rebuilt at once.
    void SetPoints(std::vector<Vector2> points);

    const char* TypeName() const override { return "EdgeCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    std::vector<Vector2> m_points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace lh
