#pragma once
// Surface properties of a collider.

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// Friction and bounce of a collider's surface. Two touching surfaces combine friction by the
/// geometric mean and bounciness by the larger value.
struct PhysicsMaterial2D {
    float friction = 0.4f;    ///< 0 slides freely; 0 or more
    float bounciness = 0.0f;  ///< 0 no bounce, 1 keeps all speed; 0 or more

    /// Same friction and bounciness.
    bool operator==(const PhysicsMaterial2D&) const = default;
};

/// A material in a scene file: {"friction": 0.4, "bounciness": 0}; either key may be left out.
/// Negative values and unknown keys fail the load.
template <>
struct FieldCodec<PhysicsMaterial2D> {
    /// Reads the material; a bad value fails the load naming it.
    static void Read(const nlohmann::json& j, PhysicsMaterial2D& out, FieldContext& ctx);
};

}  // namespace lh
