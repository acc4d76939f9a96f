#pragma once
// A polygon collider.

#include <vector>

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// A simple polygon (its outline must not cross itself) in local units, in either winding.
/// Concave outlines and outlines of more than eight corners are cut into convex pieces.
class PolygonCollider2D final : public Collider2D {
public:
    /// The outline (default: a 1 x 1 square around the origin).
    const std::vector<Vector2>& points() const { return m_points; }
    /// Sets the outline; the shape is rebuilt at once.
    void SetPoints(std::vector<Vector2> points);

    const char* TypeName() const override { return "PolygonCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    std::vector<Vector2> m_points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace lh
