#pragma once
// The named states an animator can play, each a clip with a speed, and the one it starts in.
//
// Controller file (JSON), e.g. "anim/player.json":
//   {"defaultState": "idle",
//    "states": [{"name": "idle", "clip": "anim/player_idle.json"},
//               {"name": "run", "clip": "anim/player_run.json", "speed": 1.5},
//               {"name": "blink", "clip": {"loop": true, "curves": [...]}}]}
// A state's clip is a clip file's path or a clip written in place; "defaultState" defaults to
// the first state.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/AnimationClip.hpp"

namespace lh {

/// One named state: its clip (null: a state that animates nothing) and a speed factor.
struct AnimatorState {
    /// What Animator::Play names.
    std::string name;
    /// What the state plays; null animates nothing.
    std::shared_ptr<AnimationClip> clip;
    /// Multiplies the time the state advances by.
    float speed = 1;
};

/// An immutable set of states, shared by every animator that uses it.
class AnimatorController {
public:
    /// `states` must not be empty and their names must differ; `defaultState` names one of them
    /// (empty: the first). Throws std::invalid_argument otherwise.
    AnimatorController(std::string name, std::vector<AnimatorState> states,
                       std::string defaultState = {});

    /// The controller file's stem.
    const std::string& name() const { return m_name; }
    /// Every state, in file order.
    const std::vector<AnimatorState>& states() const { return m_states; }
    /// The state named `name`, or null.
    const AnimatorState* FindState(std::string_view name) const;
    /// The state an animator enters when it starts or is reset.
    const AnimatorState& DefaultState() const { return m_states[m_default]; }

private:
    std::string m_name;
    std::vector<AnimatorState> m_states;
    std::size_t m_default = 0;
};

}  // namespace lh
