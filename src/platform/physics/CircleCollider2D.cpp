/*
 * Keeps a circle's radius, reports a change through ShapeChanged and describes the circle at its
 * offset.
 */
#include "platform/physics/CircleCollider2D.hpp"

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void CircleCollider2D::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

void CircleCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Circle(offset(), m_radius);
}

}  // namespace lh
