#pragma once
// Internal to lh_ui: reads an enum field of a scene file by its name, or by its index.

#include <array>
#include <string>

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// `names[i]` is the scene-file name of enum value i.
template <class E, std::size_t N>
void ReadEnumByName(const nlohmann::json& j, E& out, const std::array<const char*, N>& names,
                    FieldContext& ctx) {
    if (j.is_string()) {
        for (std::size_t i = 0; i < N; ++i)
            if (j.get<std::string>() == names[i]) {
                out = static_cast<E>(i);
                return;
            }
    } else if (j.is_number_integer() && j.get<long long>() >= 0 &&
               j.get<long long>() < static_cast<long long>(N)) {
        out = static_cast<E>(j.get<long long>());
        return;
    }
    std::string list;
    for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + n;
    ctx.Fail("expected one of " + list + "; found " +
             (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonKind(j)));
}

}  // namespace lh
