#pragma once
// A chain collider: one-sided ground made of many segments, without seams.

#include <vector>

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// A Box2D chain: segments joining consecutive points (local units) that bodies slide along
/// without catching on the joints. One-sided: a loop is solid outside whatever its winding; an
/// open chain is solid on the right of its direction of travel, so a floor runs right to left.
/// Cheap for long level ground: one collider for a whole run of tiles.
class ChainCollider2D final : public Collider2D {
public:
    /// The vertices (default: from (0.5, 0) to (-0.5, 0), a floor facing up).
    const std::vector<Vector2>& points() const { return m_points; }
    /// Sets the vertices; the chain is rebuilt at once.
    void SetPoints(std::vector<Vector2> points);
    /// True closes the chain from the last point back to the first (three points or more).
    bool loop() const { return m_loop; }
    /// Opens or closes the chain; it is rebuilt at once.
    void SetLoop(bool loop);

    const char* TypeName() const override { return "ChainCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    std::vector<Vector2> m_points{{0.5f, 0.0f}, {-0.5f, 0.0f}};
    bool m_loop = false;
};

}  // namespace lh
