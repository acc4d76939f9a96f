/*
 * Reads an image's two enums from JSON by looking the name up in a fixed table.
 */
#include "platform/ui/Image.hpp"

#include "platform/ui/EnumField.hpp"

namespace lh {

void FieldCodec<Image::Type>::Read(const nlohmann::json& j, Image::Type& out, FieldContext& ctx) {
    // The table holds names without values, so their order has to follow the enum's declaration; a
    // new enumerator needs its name at the same position.
    static constexpr std::array<const char*, 2> kNames = {"Simple", "Filled"};
    ReadEnumByName(j, out, kNames, ctx);
}

void FieldCodec<Image::FillMethod>::Read(const nlohmann::json& j, Image::FillMethod& out,
                                         FieldContext& ctx) {
    static constexpr std::array<const char*, 5> kNames = {"Horizontal", "Vertical", "Radial90",
                                                          "Radial180", "Radial360"};
    ReadEnumByName(j, out, kNames, ctx);
}

}  // namespace lh
