/*
 * Keeps the points and loop flag of a chain; either setter calls ShapeChanged, and Describe passes
 * both on with the offset.
 */
#include "platform/physics/ChainCollider2D.hpp"

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void ChainCollider2D::SetPoints(std::vector<Vector2> points) {
    m_points = std::move(points);
    ShapeChanged();
}

void ChainCollider2D::SetLoop(bool loop) {
    m_loop = loop;
    ShapeChanged();
}

void ChainCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Chain(m_points, offset(), m_loop);
}

}  // namespace lh
