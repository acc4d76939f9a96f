/*
 * Converts between Key values and their names through one table indexed by the enum's numeric
 * value. KeyName indexes it directly, KeyFromName scans it, and the JSON codec builds on
 * KeyFromName, so the table must keep the enum's order.
 */
#include "platform/input/Key.hpp"

#include <array>
#include <string>

namespace lh {

namespace {
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "None",      "A",         "B",          "C",           "D",
    "E",         "F",         "G",          "H",           "I",
    "J",         "K",         "L",          "M",           "N",
    "O",         "P",         "Q",          "R",           "S",
    "T",         "U",         "V",          "W",           "X",
    "Y",         "Z",         "Alpha0",     "Alpha1",      "Alpha2",
    "Alpha3",    "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",    "Alpha9",    "Space",      "Return",      "Escape",
    "Tab",       "Backspace", "LeftArrow",  "RightArrow",  "UpArrow",
    "DownArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "F1",        "F2",        "F3",         "F4",          "F5",
    "F6",        "F7",        "F8",         "F9",          "F10",
    "F11",       "F12",
    "GamepadA",          "GamepadB",         "GamepadStart",
    "GamepadLeftShoulder", "GamepadRightShoulder",
    "GamepadDpadUp",     "GamepadDpadDown",  "GamepadDpadLeft",  "GamepadDpadRight",
    "GamepadStickUp",    "GamepadStickDown", "GamepadStickLeft", "GamepadStickRight",
};
// A name left out would shift every later one; the last entry pins the table to the enum.
static_assert(kKeyNames.back() == "GamepadStickRight");
}  // namespace

std::string_view KeyName(Key key) {
    auto index = static_cast<std::size_t>(key);
    // Key::Count equals the table size, so it and any other value outside the enum give "None"
    // instead of reading past the end.
    return index < kKeyNames.size() ? kKeyNames[index] : "None";
}

// "None" is the entry at index 0, so that name yields Key::None; an empty result means only that
// no entry matched.
std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

void FieldCodec<Key>::Read(const nlohmann::json& j, Key& out, FieldContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a key name such as \"Space\", found " + JsonKind(j));
    auto key = KeyFromName(j.get<std::string>());
    // The dereference below relies on Fail not returning, since key holds nothing here.
    if (!key) ctx.Fail("unknown key \"" + j.get<std::string>() + "\"");
    out = *key;
}

}  // namespace lh
