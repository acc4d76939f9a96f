#pragma once
// Button bindings: calls of registered methods, with their argument, set up in scene files.
//
//   "onClick": [{"target": "@Main Camera#Main", "method": "LevelSelect", "arg": 2}]

#include <functional>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.hpp"
#include "platform/core/MethodArg.hpp"
#include "platform/core/Object.hpp"

namespace lh {

struct MethodInfo;

/// One bound call: a method of a component with a fixed argument.
struct CallBinding {
    Ref<Component> target;
    std::string method;
    MethodArg arg;
    const MethodInfo* info = nullptr;
};

/// The calls a button press or release makes, in order; also code-added listeners.
class CallList {
public:
    /// Runs every binding whose target still exists, then every listener.
    void Invoke() const;
    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    /// Binds `method` of `target`, checking the argument kind; false (with an error line) when
    /// the method is not registered for the target's type or the argument does not fit.
    bool Bind(Component& target, const std::string& method, MethodArg arg = {});
    const std::vector<CallBinding>& bindings() const { return m_bindings; }
    bool empty() const { return m_bindings.empty() && m_listeners.empty(); }

private:
    friend struct FieldCodec<CallList>;
    std::vector<CallBinding> m_bindings;
    std::vector<std::function<void()>> m_listeners;
};

template <>
struct FieldCodec<CallList> {
    static void Read(const nlohmann::json& j, CallList& out, FieldContext& ctx);
};

}  // namespace lh
