/*
 * Keeps a capsule's size and direction, asks for a rebuild after each change, and reads the
 * direction from JSON as a name or a number.
 */
#include "platform/physics/CapsuleCollider2D.hpp"

#include <string>

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {

void CapsuleCollider2D::SetSize(Vector2 size) {
    m_size = size;
    ShapeChanged();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    m_direction = direction;
    ShapeChanged();
}

// The builder takes a flag for the direction, so Vertical passes true and Horizontal passes false.
void CapsuleCollider2D::Describe(physics::ShapeBuilder& shapes) const {
    shapes.Capsule(offset(), m_size, m_direction == CapsuleDirection2D::Vertical);
}

void FieldCodec<CapsuleDirection2D>::Read(const nlohmann::json& j, CapsuleDirection2D& out,
                                          FieldContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Vertical") return void(out = CapsuleDirection2D::Vertical);
        if (name == "Horizontal") return void(out = CapsuleDirection2D::Horizontal);
        ctx.Fail("unknown capsule direction \"" + name + "\" (Vertical, Horizontal)");
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The range check has to come before the cast, which would turn any integer into an enum
        // value: 1 becomes Horizontal, while 2 or -1 goes to Fail.
        if (v != 0 && v != 1) ctx.Fail("capsule direction " + std::to_string(v) + " is not 0 or 1");
        out = static_cast<CapsuleDirection2D>(v);
        return;
    }
    ctx.Fail("expected a capsule direction (\"Vertical\", \"Horizontal\"), found " + JsonKind(j));
}

}  // namespace lh
