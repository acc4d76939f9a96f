/*
 * Turns one collision into a timed chain: the touched object is squashed, then springs back while
 * the character is launched. isjump stays set from contact to the end of the spring back, 0.5 +
 * 0.3 = 0.8 seconds, and contacts in between start nothing.
 */
#include "gameplay/Jumperdouble.hpp"

#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

void Jumperdouble::Register(TypeRegistry& registry) {
    using Self = Jumperdouble;
    registry.Register<Jumperdouble>("Jumperdouble")
        .Field("player", &Self::player);
}

void Jumperdouble::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    Log::Debug(other->name());
    if (isjump) return;
    if (other->layer() != gameObject().layer()) return;

    isjump = true;
    // The callbacks run later, when either object may be gone, so they hold Refs and test them
    // before use.
    Ref<Jumperdouble> self(this);
    Ref<GameObject> pad(other);
    tween::ScaleY(other->transform(), kSquashScale, kSquashSeconds).OnComplete([self, pad] {
        if (!self) return;
        if (pad) {
            tween::ScaleY(pad->transform(), 1.0f, kReleaseSeconds).OnComplete([self] {
                if (self) self->isjump = false;
            });
        } else {
            // With no pad to spring back, no second tween would clear the flag.
            self->isjump = false;
        }
        if (PlayerController* p = self->player.Get()) {
            p->OnJumpTile();
        } else if (!self->m_reportedMissingPlayer) {
            Log::Error("Jumperdouble on \"" + self->gameObject().Path() +
                       "\": no player set; the pad launches nobody");
            self->m_reportedMissingPlayer = true;
        }
    });
}

}  // namespace lh
