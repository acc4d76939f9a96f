#pragma once
// Keyboard keys by name, as feeders report them and scene files bind them.

#include <optional>
#include <string_view>

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// A keyboard key, or a game controller's button or stick direction (the "Gamepad" keys: any
/// controller, the left stick counted as four keys). Names follow the usual engine key codes
/// ("Space", "LeftArrow", "Alpha1").
enum class Key {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    GamepadA,
    GamepadB,
    GamepadStart,
    GamepadLeftShoulder,
    GamepadRightShoulder,
    GamepadDpadUp,
    GamepadDpadDown,
    GamepadDpadLeft,
    GamepadDpadRight,
    GamepadStickUp,
    GamepadStickDown,
    GamepadStickLeft,
    GamepadStickRight,
    Count  ///< number of keys; not a key
};

/// The key's name ("Space"); "None" for Key::None.
std::string_view KeyName(Key key);
/// The key with this name, exact case; empty when there is none.
std::optional<Key> KeyFromName(std::string_view name);

/// Reads a key by its name ("Space"); an unknown name fails naming it.
template <>
struct FieldCodec<Key> {
    /// Fails naming an unknown key.
    static void Read(const nlohmann::json& j, Key& out, FieldContext& ctx);
};

}  // namespace lh
