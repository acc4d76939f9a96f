/*
 * Keeps the line's points, calls ShapeChanged when they are replaced, and describes them as edges
 * together with the offset.
 */
#include "platform/physics/EdgeCollider2D.hpp"

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    m_points = std::move(points);
    ShapeChanged();
}

void EdgeCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Edges(m_points, offset());
}

}  // namespace lh
