/*
 * Stores a box's size and edge radius; both setters call ShapeChanged, and Describe hands the
 * stored values to the shape builder.
 */
#include "platform/physics/BoxCollider2D.hpp"

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void BoxCollider2D::SetSize(Vector2 size) {
    m_size = size;
    ShapeChanged();
}

void BoxCollider2D::SetEdgeRadius(float radius) {
    m_edgeRadius = radius;
    ShapeChanged();
}

void BoxCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Box(offset(), m_size, m_edgeRadius);
}

}  // namespace lh
