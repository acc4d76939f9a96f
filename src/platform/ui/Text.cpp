/*
 * Reads a text anchor from JSON by name; the table lists names row by row in the enum's order,
 * which must stay in step.
 */
#include "platform/ui/Text.hpp"

#include "platform/ui/EnumField.hpp"

namespace lh {

void FieldCodec<TextAnchor>::Read(const nlohmann::json& j, TextAnchor& out, FieldContext& ctx) {
    static constexpr std::array<const char*, 9> kNames = {
        "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    ReadEnumByName(j, out, kNames, ctx);
}

}  // namespace lh
