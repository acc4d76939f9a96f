#pragma once
// A capsule collider.

#include "platform/physics/Collider2D.hpp"

namespace lh {

/// Which way a capsule's round ends point.
enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };

/// A box of `size` with fully rounded ends: a vertical capsule of width w and height h has end
/// circles of radius w/2; when h is not above w it is a circle.
class CapsuleCollider2D final : public Collider2D {
public:
    /// Overall width and height in local units (default 0.5 x 1).
    Vector2 size() const { return m_size; }
    /// Sets the size; the shape is rebuilt at once.
    void SetSize(Vector2 size);
    /// Which way the round ends point (default Vertical).
    CapsuleDirection2D direction() const { return m_direction; }
    /// Sets the direction; the shape is rebuilt at once.
    void SetDirection(CapsuleDirection2D direction);

    const char* TypeName() const override { return "CapsuleCollider2D"; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& registry);
    void Describe(physics::ShapeBuilder& shapes) const override;

    Vector2 m_size{0.5f, 1.0f};
    CapsuleDirection2D m_direction = CapsuleDirection2D::Vertical;
};

/// A capsule direction in a scene file: "Vertical", "Horizontal", or 0, 1.
template <>
struct FieldCodec<CapsuleDirection2D> {
    /// Reads the direction; anything else fails the load naming the value.
    static void Read(const nlohmann::json& j, CapsuleDirection2D& out, FieldContext& ctx);
};

}  // namespace lh
