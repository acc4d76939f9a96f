/*
 * Checks a controller's states once, on construction, so that lookups by name and the default
 * index need no checks later.
 */
#include "platform/render/AnimatorController.hpp"

#include <algorithm>
#include <stdexcept>

namespace lh {

AnimatorController::AnimatorController(std::string name, std::vector<AnimatorState> states,
                                       std::string defaultState)
    : m_name(std::move(name)), m_states(std::move(states)) {
    // The parameter has been moved from, so these checks read the member. DefaultState indexes the
    // list unchecked and relies on this throw.
    if (m_states.empty()) throw std::invalid_argument("an animator controller needs a state");
    for (std::size_t i = 0; i < m_states.size(); ++i)
        for (std::size_t j = i + 1; j < m_states.size(); ++j)
            if (m_states[i].name == m_states[j].name)
                throw std::invalid_argument("two states are named \"" + m_states[i].name + "\"");
    if (defaultState.empty()) return;
    auto it = std::find_if(m_states.begin(), m_states.end(),
                           [&](const AnimatorState& s) { return s.name == defaultState; });
    if (it == m_states.end())
        throw std::invalid_argument("the default state \"" + defaultState + "\" is not a state");
    // An index, unlike a pointer, stays right when the controller is copied. Without a default
    // name it stays 0, the first state.
    m_default = static_cast<std::size_t>(it - m_states.begin());
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace lh
