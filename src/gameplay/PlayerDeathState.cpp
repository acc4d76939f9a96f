/*
 * Gives the object's own rigidbody a single impulse at start, sized by the registered jumpForce
 * field, or logs an error without a body.
 */
#include "gameplay/PlayerDeathState.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {

void PlayerDeathState::Register(TypeRegistry& registry) {
    registry.Register<PlayerDeathState>("PlayerDeathState")
        .Field("jumpForce", &PlayerDeathState::jumpForce);
}

void PlayerDeathState::Start() {
    rigidbody = GetComponent<Rigidbody2D>();
    // The kick follows the object's rotation: turned 90 degrees about z, it goes sideways.
    if (Rigidbody2D* body = rigidbody.Get())
        body->AddForce(transform().Up().xy() * jumpForce, ForceMode2D::Impulse);
    else
        Log::Error("PlayerDeathState on \"" + gameObject().Path() +
                   "\" has no Rigidbody2D; nothing is kicked");
}

}  // namespace lh
