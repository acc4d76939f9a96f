/*
 * Launches a body upward when this sensor overlaps a tile while the player is grounded. Update
 * searches for tiles, sets isjump and starts two sets of tweens: one on the sensor that times
 * Launch, and one that squashes each tile and restores it. Launch applies the impulse and starts a
 * recovery wait, whose end clears isjump and lets Update search again.
 */
#include "gameplay/DownwardRaycast.hpp"

#include <string>

#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

void DownwardRaycast::Register(TypeRegistry& registry) {
    using Self = DownwardRaycast;
    registry.Register<DownwardRaycast>("DownwardRaycast")
        .Field("layerMask", &Self::layerMask)
        .Field("player", &Self::player)
        .Field("rb", &Self::rb);
}

// One flag serves both fields, so only the first missing one is logged, not one per frame.
void DownwardRaycast::ReportMissing(const char* field) {
    if (!m_reportedMissing)
        Log::Error("DownwardRaycast on \"" + gameObject().Path() + "\": no " + field +
                   " set; jump tiles do not launch");
    m_reportedMissing = true;
}

void DownwardRaycast::Update() {
    if (isjump) return;

    Physics2D::OverlapCircleNonAlloc(transform().Position().xy(), kSearchRadius, m_hits, layerMask);
    colliders.assign(m_hits.begin(), m_hits.end());
    if (colliders.empty()) return;

    PlayerController* p = player.Get();
    if (!p) return ReportMissing("player");
    if (!p->isGrounded) return;  // airborne over a tile: try again next frame

    Log::Debug("7465");
    // Set before the delay begins, or the next frames would queue further launches for the same
    // contact.
    isjump = true;
    // The sensor's scale stays 1: its own scale tweens are the timed waits of the launch.
    Ref<DownwardRaycast> self(this);
    tween::ScaleY(transform(), 1.0f, kLaunchDelay).OnComplete([self] {
        if (self) self->Launch();
    });
    for (Collider2D* tile : m_hits) {
        // The tile may be destroyed during the squash, so the completion holds a reference it can
        // test instead of the raw pointer.
        Ref<GameObject> tileObject(&tile->gameObject());
        tween::ScaleY(tileObject->transform(), kTileSquashScale, kTileSquashSeconds)
            .OnComplete([tileObject] {
                if (tileObject) tween::ScaleY(tileObject->transform(), 1.0f, kTileSquashSeconds);
            });
    }
}

void DownwardRaycast::Launch() {
    if (Rigidbody2D* body = rb.Get()) {
        // Clearing the velocity first makes the launch equally strong whatever speed the body had.
        body->SetVelocity({0, 0});
        body->AddForce({0, kLaunchImpulse}, ForceMode2D::Impulse);
    } else {
        ReportMissing("rb");
    }
    Ref<DownwardRaycast> self(this);
    // Runs even when rb is missing, so isjump is still cleared.
    tween::ScaleY(transform(), 1.0f, kRecoverSeconds).OnComplete([self] {
        if (self) self->isjump = false;
    });
}

}  // namespace lh
