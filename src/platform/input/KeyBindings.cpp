/*
 * Ties a scene's extra key bindings to the time their component is live, and reads them from JSON.
 * OnEnable adds a snapshot to the shared InputState and OnDisable removes just that snapshot.
 */
#include "platform/input/KeyBindings.hpp"

#include "platform/input/InputState.hpp"

namespace lh {

void KeyBindings::OnEnable() {
    InputState& input = InputState::Of(engine());
    m_applied = bindings;
    for (auto& b : m_applied) input.BindKey(b.key, b.action);
}

// UnbindKey drops one binding per call, so a pair that the defaults or another component also
// bound stays in force.
void KeyBindings::OnDisable() {
    // OnEnable made the input service; without one there is nothing to unbind.
    if (InputState* input = engine().FindService<InputState>())
        for (auto& b : m_applied) input->UnbindKey(b.key, b.action);
    m_applied.clear();
}

void FieldCodec<KeyBinding>::Read(const nlohmann::json& j, KeyBinding& out, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("key") || !j.contains("action"))
        ctx.Fail("a key binding needs \"key\" and \"action\"");
    for (auto& [name, value] : j.items())
        if (name != "key" && name != "action")
            ctx.Fail("a key binding has an unknown key \"" + name + "\"");
    FieldCodec<Key>::Read(j["key"], out.key, ctx);
    FieldCodec<std::string>::Read(j["action"], out.action, ctx);
    if (out.action.empty()) ctx.Fail("a key binding needs a non-empty action name");
}

}  // namespace lh
