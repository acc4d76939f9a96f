#include "platform/physics/ShapeBuilder.hpp"

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lh::physics {

namespace {

// Points closer than Box2D's own weld distance would be merged by b2PolygonShape::Set.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;  // world units
// b2ChainShape asserts that neighbouring vertices are further apart than the linear slop.
constexpr float kChainWeldDistance = 1.01f * b2_linearSlop;  // world units
// Smallest polygon area and circle radius Box2D handles without degenerate mass or normals.
constexpr float kMinArea = b2_linearSlop * b2_linearSlop;  // square world units
constexpr float kMinRadius = 0.5f * b2_linearSlop;         // world units
// Relative tolerance under which two shapes count as the same (float noise of transforms).
constexpr float kSameShapeTolerance = 1e-5f;

float Cross(b2Vec2 a, b2Vec2 b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const std::vector<b2Vec2>& p) {
    float twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) twice += Cross(p[i], p[(i + 1) % p.size()]);
    return 0.5f * twice;
}

bool Finite(const std::vector<b2Vec2>& p) {
    return std::all_of(p.begin(), p.end(),
                       [](b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); });
}

// Drops points that lie within `distance` of the point kept before them (and, for a closed
// outline, of the first point).
std::vector<b2Vec2> Weld(const std::vector<b2Vec2>& in, float distance, bool closed) {
    std::vector<b2Vec2> out;
    for (b2Vec2 v : in)
        if (out.empty() || b2Distance(v, out.back()) > distance) out.push_back(v);
    while (closed && out.size() > 1 && b2Distance(out.front(), out.back()) <= distance)
        out.pop_back();
    return out;
}

// Convex hull, counter-clockwise, without collinear points (Andrew's monotone chain).
std::vector<b2Vec2> ConvexHull(std::vector<b2Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p = Weld(p, kWeldDistance, false);
    if (p.size() < 3) return p;
    std::vector<b2Vec2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = p[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Removes points where the outline goes straight on, so convexity tests see real corners.
std::vector<b2Vec2> DropCollinear(const std::vector<b2Vec2>& p) {
    std::vector<b2Vec2> out;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        b2Vec2 prev = p[(i + n - 1) % n], next = p[(i + 1) % n];
        b2Vec2 e1 = p[i] - prev, e2 = next - p[i];
        if (std::fabs(Cross(e1, e2)) > kMinArea * 1e-2f * (e1.Length() + e2.Length()))
            out.push_back(p[i]);
    }
    return out;
}

bool IsConvex(const std::vector<b2Vec2>& ccw) {
    const std::size_t n = ccw.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Cross(ccw[(i + 1) % n] - ccw[i], ccw[(i + 2) % n] - ccw[(i + 1) % n]) < 0) return false;
    return true;
}

bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise outline. Empty when no ear can be found, which
// happens when the outline crosses itself.
std::vector<std::vector<b2Vec2>> Triangulate(const std::vector<b2Vec2>& p) {
    std::vector<std::vector<b2Vec2>> triangles;
    std::vector<std::size_t> left(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) left[i] = i;
    while (left.size() > 3) {
        const std::size_t m = left.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            std::size_t ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
            b2Vec2 a = p[ia], b = p[ib], c = p[ic];
            if (Cross(b - a, c - b) <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            for (std::size_t j : left)
                if (j != ia && j != ib && j != ic && InTriangle(p[j], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            triangles.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) return {};
    }
    triangles.push_back({p[left[0]], p[left[1]], p[left[2]]});
    return triangles;
}

bool Near(float a, float b) {
    return std::fabs(a - b) <= kSameShapeTolerance * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

Affine2 Affine2::FromAffine(const Affine& m) {
    return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.t.x, m.t.y};
}

Affine2 Affine2::Rotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c, -s, s, c, 0, 0};
}

Affine2 Affine2::Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
            c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
}

float Affine2::AxisXLength() const { return std::sqrt(a * a + c * c); }
float Affine2::AxisYLength() const { return std::sqrt(b * b + d * d); }

bool Affine2::ApproxEqual(const Affine2& o) const {
    return Near(a, o.a) && Near(b, o.b) && Near(c, o.c) && Near(d, o.d) && Near(tx, o.tx) &&
           Near(ty, o.ty);
}

bool ShapeSpec::ApproxEqual(const ShapeSpec& o) const {
    if (kind != o.kind || loop != o.loop || points.size() != o.points.size() ||
        !Near(radius, o.radius) || !Near(angle, o.angle))
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!Near(points[i].x, o.points[i].x) || !Near(points[i].y, o.points[i].y)) return false;
    return true;
}

bool ApproxEqual(const std::vector<ShapeSpec>& a, const std::vector<ShapeSpec>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].ApproxEqual(b[i])) return false;
    return true;
}

void ShapeBuilder::Fail(std::string what) {
    if (m_problem.empty()) m_problem = std::move(what);
}

std::vector<b2Vec2> ShapeBuilder::MapAll(const std::vector<Vector2>& points, Vector2 offset) const {
    std::vector<b2Vec2> out;
    out.reserve(points.size());
    for (Vector2 p : points) out.push_back(m_toBody.Apply(p + offset));
    return out;
}

void ShapeBuilder::AddConvex(std::vector<b2Vec2> hull, float radius) {
    if (hull.size() < 3 || !Finite(hull) || SignedArea(hull) < kMinArea) {
        Fail("its area is zero after scaling");
        return;
    }
    if (hull.size() <= static_cast<std::size_t>(b2_maxPolygonVertices)) {
        m_shapes.push_back({ShapeSpec::Kind::Polygon, std::move(hull), radius, false});
        return;
    }
    // A convex outline with more corners than Box2D allows: a fan of pieces sharing hull[0].
    const std::size_t fan = b2_maxPolygonVertices - 1;
    for (std::size_t first = 1; first + 1 < hull.size(); first += fan - 1) {
        std::vector<b2Vec2> piece{hull[0]};
        for (std::size_t i = first; i < hull.size() && piece.size() < fan + 1; ++i)
            piece.push_back(hull[i]);
        if (piece.size() >= 3)
            m_shapes.push_back({ShapeSpec::Kind::Polygon, std::move(piece), radius, false});
    }
}

void ShapeBuilder::Box(Vector2 center, Vector2 size, float edgeRadius) {
    if (edgeRadius < 0) {
        Fail("edgeRadius " + Num(edgeRadius) + " is negative");
        return;
    }
    Vector2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    b2Vec2 c = m_toBody.Apply(center);
    b2Vec2 ex(m_toBody.a * h.x, m_toBody.c * h.x), ey(m_toBody.b * h.y, m_toBody.d * h.y);
    float scale = std::max(m_toBody.AxisXLength(), m_toBody.AxisYLength());
    float skin = edgeRadius > 0 ? edgeRadius * scale : b2_polygonRadius;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(ex.x) ||
        !std::isfinite(ex.y) || !std::isfinite(ey.x) || !std::isfinite(ey.y)) {
        Fail("its scale is not a finite number");
        return;
    }
    float hx = ex.Length(), hy = ey.Length();
    if (4 * hx * hy < kMinArea || hx < kWeldDistance || hy < kWeldDistance) {
        Fail("size " + Num(size.x) + " x " + Num(size.y) + " is empty after scaling");
        return;
    }
    if (std::fabs(b2Dot(ex, ey)) <= kSameShapeTolerance * hx * hy) {
        // Still a rectangle: Box2D's own box, whose exact normals and centroid keep contacts
        // and time-of-impact searches as cheap as a hand-made world's. A box turned by a half
        // turn (a mirror) is the same box unturned.
        constexpr float kPi = 3.14159265358979323846f;
        float angle = std::atan2(ex.y, ex.x);
        if (angle > 0.5f * kPi) angle -= kPi;
        if (angle <= -0.5f * kPi) angle += kPi;
        m_shapes.push_back({ShapeSpec::Kind::Box, {c, b2Vec2(hx, hy)}, skin, false, angle});
        return;
    }
    // A skewed placement (a rotated child of a non-uniformly scaled parent): a parallelogram.
    AddConvex(ConvexHull({c - ex - ey, c + ex - ey, c + ex + ey, c - ex + ey}), skin);
}

void ShapeBuilder::Circle(Vector2 center, float radius) {
    float r = std::fabs(radius) * std::max(m_toBody.AxisXLength(), m_toBody.AxisYLength());
    b2Vec2 c = m_toBody.Apply(center);
    if (!std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
        Fail("its scale is not a finite number");
        return;
    }
    if (r < kMinRadius) {
        Fail("radius " + Num(radius) + " is zero after scaling");
        return;
    }
    m_shapes.push_back({ShapeSpec::Kind::Circle, {c}, r, false});
}

void ShapeBuilder::Capsule(Vector2 center, Vector2 size, bool vertical) {
    // Measure in body units along the capsule's own axes, then lay out two end circles and
    // the box between them.
    float w = std::fabs(size.x) * m_toBody.AxisXLength();
    float h = std::fabs(size.y) * m_toBody.AxisYLength();
    float along = vertical ? h : w, across = vertical ? w : h;
    b2Vec2 c = m_toBody.Apply(center);
    b2Vec2 axis = vertical ? b2Vec2(m_toBody.b, m_toBody.d) : b2Vec2(m_toBody.a, m_toBody.c);
    if (!std::isfinite(along) || !std::isfinite(across) || !std::isfinite(c.x) ||
        !std::isfinite(c.y)) {
        Fail("its scale is not a finite number");
        return;
    }
    float r = 0.5f * across;
    if (r < kMinRadius) {
        Fail("size " + Num(size.x) + " x " + Num(size.y) + " is empty after scaling");
        return;
    }
    if (along <= across || axis.Normalize() < b2_epsilon) {
        m_shapes.push_back({ShapeSpec::Kind::Circle, {c}, r, false});
        return;
    }
    float half = 0.5f * along - r;
    b2Vec2 side(-axis.y, axis.x);
    m_shapes.push_back({ShapeSpec::Kind::Circle, {c + half * axis}, r, false});
    m_shapes.push_back({ShapeSpec::Kind::Circle, {c - half * axis}, r, false});
    // The box is narrowed by Box2D's polygon skin so its sides meet the circles flush.
    float boxHalf = r - b2_polygonRadius;
    if (boxHalf > kMinRadius)
        AddConvex({c - half * axis - boxHalf * side, c + half * axis - boxHalf * side,
                   c + half * axis + boxHalf * side, c - half * axis + boxHalf * side},
                  b2_polygonRadius);  // counter-clockwise: `side` is `axis` turned left
}

void ShapeBuilder::Polygon(const std::vector<Vector2>& points, Vector2 offset) {
    std::vector<b2Vec2> p = MapAll(points, offset);
    if (!Finite(p)) {
        Fail("its scale is not a finite number");
        return;
    }
    p = Weld(p, kWeldDistance, true);
    if (p.size() >= 3 && SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    p = DropCollinear(p);
    if (p.size() < 3 || SignedArea(p) < kMinArea) {
        Fail("its " + std::to_string(points.size()) +
             " points enclose no area (after scaling they need three distinct corners)");
        return;
    }
    if (IsConvex(p)) {
        AddConvex(std::move(p), b2_polygonRadius);
        return;
    }
    auto triangles = Triangulate(p);
    if (triangles.empty()) {
        Fail("its edges cross each other");
        return;
    }
    for (auto& t : triangles)
        if (SignedArea(t) >= kMinArea) AddConvex(std::move(t), b2_polygonRadius);
}

void ShapeBuilder::Edges(const std::vector<Vector2>& points, Vector2 offset) {
    std::vector<b2Vec2> p = MapAll(points, offset);
    if (!Finite(p)) {
        Fail("its scale is not a finite number");
        return;
    }
    p = Weld(p, kChainWeldDistance, false);
    if (p.size() < 2) {
        Fail("it needs two distinct points, has " + std::to_string(p.size()));
        return;
    }
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        m_shapes.push_back({ShapeSpec::Kind::Edge, {p[i], p[i + 1]}, b2_polygonRadius, false});
}

void ShapeBuilder::Chain(const std::vector<Vector2>& points, Vector2 offset, bool loop) {
    std::vector<b2Vec2> p = MapAll(points, offset);
    if (!Finite(p)) {
        Fail("its scale is not a finite number");
        return;
    }
    // A mirroring scale would turn the solid side over; keep it where the local points put it.
    if (m_toBody.Determinant() < 0) std::reverse(p.begin(), p.end());
    p = Weld(p, kChainWeldDistance, loop);
    std::size_t needed = loop ? 3 : 2;
    if (p.size() < needed) {
        Fail(std::string(loop ? "a loop" : "a chain") + " needs " + std::to_string(needed) +
             " distinct points, has " + std::to_string(p.size()));
        return;
    }
    if (loop && SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    m_shapes.push_back({ShapeSpec::Kind::Chain, std::move(p), b2_polygonRadius, loop});
}

}  // namespace lh::physics
