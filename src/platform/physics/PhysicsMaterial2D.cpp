/*
 * Reads a collider's surface material from JSON, checking each key and value before the result is
 * handed over.
 */
#include "platform/physics/PhysicsMaterial2D.hpp"

namespace lh {

void FieldCodec<PhysicsMaterial2D>::Read(const nlohmann::json& j, PhysicsMaterial2D& out,
                                         FieldContext& ctx) {
    if (!j.is_object())
        ctx.Fail("expected a material {\"friction\": f, \"bounciness\": b}, found " + JsonKind(j));
    // Starts from the defaults, so {"bounciness": 1} still gives friction 0.4.
    PhysicsMaterial2D read;
    for (auto& [key, value] : j.items()) {
        float* target = key == "friction"     ? &read.friction
                        : key == "bounciness" ? &read.bounciness
                                              : nullptr;
        // The dereference below relies on Fail not returning.
        if (!target) ctx.Fail("unknown material key \"" + key + "\" (friction, bounciness)");
        FieldCodec<float>::Read(value, *target, ctx);
        if (*target < 0) ctx.Fail("material " + key + " " + value.dump() + " is negative");
    }
    out = read;
}

}  // namespace lh
