#pragma once
// A set of layers as a bit mask, for queries and for the layers a behaviour reacts to.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// Layers selected by bit: layer i (0..31) is in the mask when bit i is set.
struct LayerMask {
    std::uint32_t value = 0;  ///< the bits

    /// No layer.
    constexpr LayerMask() = default;
    /// From raw bits; implicit, so `1u << layer` reads as a mask.
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}

    /// True when `layer` is in the mask; false for an index outside 0..31.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> layer) & 1u) != 0;
    }
    /// Same bits.
    constexpr bool operator==(const LayerMask&) const = default;

    /// Every layer.
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    /// The mask of these layers of the running engine; an unknown name adds nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> layerNames);
    /// Index of a named layer of the running engine, or -1.
    static int NameToLayer(std::string_view name);
    /// Name of a layer of the running engine; empty when unnamed or out of range.
    static std::string LayerToName(int layer);
};

/// A mask in a scene file: a list of layer names (["Ground", "Wall"]), a single name, or a
/// whole number holding the bits (-1 is every layer). An unknown layer name fails the load.
template <>
struct FieldCodec<LayerMask> {
    /// Reads the mask; a bad value fails the load naming it.
    static void Read(const nlohmann::json& j, LayerMask& out, FieldContext& ctx);
};

}  // namespace lh
