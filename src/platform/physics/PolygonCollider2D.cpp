/*
 * Stores a polygon outline in local units and hands it, with the collider's offset, to the
 * ShapeBuilder.
 */
#include "platform/physics/PolygonCollider2D.hpp"

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    m_points = std::move(points);
    ShapeChanged();
}

void PolygonCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Polygon(m_points, offset());
}

}  // namespace lh
