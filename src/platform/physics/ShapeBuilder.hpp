#pragma once
// Internal: turns a collider's description, in its object's local units, into Box2D shapes in
// the coordinates of the body the collider is attached to. Scale, mirroring and rotation of
// the object (and of the objects between it and the body) are applied here.

#include <box2d/b2_math.h>

#include <string>
#include <vector>

#include "platform/core/Math.hpp"
#include "platform/core/Transform.hpp"

namespace lh::physics {

/// A 2D affine map: p' = (a·x + b·y + tx, c·x + d·y + ty).
struct Affine2 {
    /// Linear part (a b; c d) and translation.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    /// The x–y part of a transform's local-to-world placement.
    static Affine2 FromAffine(const Affine& m);
    /// A rotation by `radians` about the origin.
    static Affine2 Rotation(float radians);
    /// A shift by (x, y).
    static Affine2 Translation(float x, float y);

    /// This map after `o`.
    Affine2 operator*(const Affine2& o) const;
    /// The image of point `p`.
    b2Vec2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    /// Negative for a mirroring map.
    float Determinant() const { return a * d - b * c; }
    /// Length of the image of the local x axis: the absolute scale along it.
    float AxisXLength() const;
    /// Length of the image of the local y axis.
    float AxisYLength() const;
    /// Equal within float noise (rotating a frame and back is not exact).
    bool ApproxEqual(const Affine2& o) const;
};

/// One Box2D shape of a collider, in body coordinates.
struct ShapeSpec {
    /// The Box2D shape made from it.
    enum class Kind { Circle, Box, Polygon, Edge, Chain };
    /// What it is.
    Kind kind = Kind::Circle;
    /// Circle: its centre. Box: its centre and half extents. Polygon: convex,
    /// counter-clockwise, 3 to 8 points. Edge: its two ends. Chain: its vertices
    /// (counter-clockwise for a loop).
    std::vector<b2Vec2> points;
    float radius = 0;  ///< circle radius, or the polygon's rounding skin
    bool loop = false;
    float angle = 0;  ///< a box's rotation, radians

    /// Equal within float noise.
    bool ApproxEqual(const ShapeSpec& o) const;
};

/// Equal shape lists within float noise: a rebuild that would change nothing is skipped.
bool ApproxEqual(const std::vector<ShapeSpec>& a, const std::vector<ShapeSpec>& b);

/// Collects the shapes of one collider. Each call describes one part in the collider's local
/// units; parts that are degenerate after scaling (zero size, fewer than three distinct
/// polygon points, crossing edges) are left out and described by Problem().
class ShapeBuilder {
public:
    /// Shapes placed by `toBody`, from the collider's local units to body coordinates.
    explicit ShapeBuilder(const Affine2& toBody) : m_toBody(toBody) {}

    /// A box of `size` centred on `center`, rounded by `edgeRadius` (which grows it).
    void Box(Vector2 center, Vector2 size, float edgeRadius);
    /// A circle; under non-uniform scale the radius follows the larger axis.
    void Circle(Vector2 center, float radius);
    /// A capsule of `size`: its round ends lie along y when `vertical`, else along x.
    void Capsule(Vector2 center, Vector2 size, bool vertical);
    /// A simple polygon of any number of points; concave ones are cut into triangles.
    void Polygon(const std::vector<Vector2>& points, Vector2 offset);
    /// Two-sided segments joining consecutive points.
    void Edges(const std::vector<Vector2>& points, Vector2 offset);
    /// A one-sided chain: solid on the right of the direction of travel; a loop is made
    /// counter-clockwise, so it is solid outside.
    void Chain(const std::vector<Vector2>& points, Vector2 offset, bool loop);

    /// The usable shapes so far.
    std::vector<ShapeSpec>& Shapes() { return m_shapes; }
    /// Why a part was left out; empty when every part was usable.
    const std::string& Problem() const { return m_problem; }

private:
    void Fail(std::string what);
    void AddConvex(std::vector<b2Vec2> hull, float radius);
    std::vector<b2Vec2> MapAll(const std::vector<Vector2>& points, Vector2 offset) const;

    Affine2 m_toBody;
    std::vector<ShapeSpec> m_shapes;
    std::string m_problem;
};

}  // namespace lh::physics
