#pragma once
// A body that is kicked upward as it starts: a prop of a level's death scenery.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Rigidbody2D;
class TypeRegistry;

/// Before its first frame, applies an impulse of jumpForce along its own up direction to its
/// own body.
class PlayerDeathState : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    float jumpForce = 0;      // size of the upward impulse
    Ref<Rigidbody2D> rigidbody;  // its own body, fetched before the first frame

    void Start() override;
};

}  // namespace lh
