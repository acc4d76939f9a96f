#pragma once
// Key-to-action bindings that a scene adds while it runs (e.g. Return presses "play" in a menu).

#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/input/Key.hpp"

namespace lh {

/// One key driving one named action.
struct KeyBinding {
    /// The key.
    Key key = Key::None;
    /// The action it drives.
    std::string action;
};

/// Adds its bindings to the engine's input while live and takes them away when it stops
/// being live; the default bindings stay.
class KeyBindings : public Behaviour {
public:
    /// Scene field "bindings": [{"key": "Return", "action": "play"}, ...].
    std::vector<KeyBinding> bindings;

    /// Adds the bindings to the input.
    void OnEnable() override;
    /// Takes back the bindings OnEnable added.
    void OnDisable() override;

private:
    std::vector<KeyBinding> m_applied;  // what OnEnable added, so edits in between do not leak
};

/// Reads {"key": NAME, "action": NAME}.
template <>
struct FieldCodec<KeyBinding> {
    /// Fails naming a missing key or action, or an unknown key name.
    static void Read(const nlohmann::json& j, KeyBinding& out, FieldContext& ctx);
};

}  // namespace lh
