/*
 * Resolves layer names to indices and bits. The static helpers ask the current engine, while the
 * JSON reader uses the engine of its field context; it accepts an integer, one name or a list of
 * names, and sends anything else to Fail.
 */
#include "platform/physics/LayerMask.hpp"

#include "platform/core/Engine.hpp"

namespace lh {

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    return LayerMask(Engine::Current().Layers().GetMask(layerNames));
}

int LayerMask::NameToLayer(std::string_view name) {
    return Engine::Current().Layers().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    return Engine::Current().Layers().LayerToName(layer);
}

void FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, FieldContext& ctx) {
    const LayerTable& layers = ctx.engine().Layers();
    auto bitOf = [&](const nlohmann::json& name) -> std::uint32_t {
        if (!name.is_string())
            ctx.Fail("expected a layer name in the layer mask, found " + JsonKind(name));
        int layer = layers.NameToLayer(name.get<std::string>());
        // A negative index must not reach the shift below, where it would be undefined behaviour.
        if (layer < 0)
            ctx.Fail("unknown layer \"" + name.get<std::string>() + "\" in the layer mask");
        return 1u << layer;
    };
    if (j.is_number_integer()) {
        // Read wide: the bits may be given signed (-1) or unsigned (4294967295).
        bool fits = true;
        long long bits = 0;
        if (j.is_number_unsigned()) {
            auto u = j.get<unsigned long long>();
            // Tested before the cast to signed: 18446744073709551615 would otherwise turn into -1
            // and pass as every layer.
            fits = u <= 4294967295ULL;
            bits = fits ? static_cast<long long>(u) : 0;
        } else {
            bits = j.get<long long>();
            fits = bits >= -2147483648LL && bits <= 4294967295LL;
        }
        if (!fits) ctx.Fail("layer mask " + j.dump() + " does not fit in 32 bits");
        // The conversion wraps modulo 2^32, so -1 and 4294967295 both become 0xFFFFFFFF.
        out = LayerMask(static_cast<std::uint32_t>(bits));
        return;
    }
    if (j.is_string()) {
        out = LayerMask(bitOf(j));
        return;
    }
    if (j.is_array()) {
        std::uint32_t bits = 0;
        // Layers 3 and 5 give 8 | 32 = 40; a repeated name changes nothing, and an empty list
        // leaves 0.
        for (const auto& name : j) bits |= bitOf(name);
        out = LayerMask(bits);
        return;
    }
    ctx.Fail("expected a layer mask (a list of layer names or a whole number), found " +
             JsonKind(j));
}

}  // namespace lh
