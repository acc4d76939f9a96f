#pragma once
// Plays one named state of the animator on its object from the first frame (the showcase's
// gallery of animation roles).

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class PlayAnimation : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    std::string state;  ///< the state to play

    void Start() override;
};

}  // namespace lh
