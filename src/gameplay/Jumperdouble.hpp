#pragma once
// The double-jump pad reaction: a collision with an object on this object's layer squashes
// that object and, half a second later, throws the character up.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class PlayerController;
class TypeRegistry;
struct Collision2D;

/// Sits on the scene object whose collisions with pads (objects on its own layer) count.
class Jumperdouble final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    static constexpr float kSquashScale = 0.5f;
    static constexpr float kSquashSeconds = 0.5f;   // contact to launch
    static constexpr float kReleaseSeconds = 0.3f;  // back to 1; then the next contact counts

    bool isjump = false;           ///< a squash runs; further collisions are ignored
    Ref<PlayerController> player;  ///< the character to launch

    /// A collision began: squash the other object when it is on this object's layer.
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    bool m_reportedMissingPlayer = false;
};

}  // namespace lh
