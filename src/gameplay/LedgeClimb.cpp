/*
 * Sorts what enters the sensor by tag and hands it to one of three ledge sequences of the player.
 * The player's isclimbing gates all three, so a marker cannot start a second sequence over a
 * running one. A climb needs a child object on its marker and is skipped without it, while a hang
 * goes ahead even with nothing to show afterwards.
 */
#include "gameplay/LedgeClimb.hpp"

#include "gameplay/PlayerController.hpp"
#include "gameplay/hangitem.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"

namespace lh {

void LedgeClimb::Register(TypeRegistry& registry) {
    registry.Register<LedgeClimb>("LedgeClimb").Field("player", &LedgeClimb::player);
}

void LedgeClimb::OnTriggerEnter2D(Collider2D& other) {
    PlayerController* p = player.Get();
    if (!p) {
        if (!m_reportedMissingPlayer)
            Log::Error("LedgeClimb on \"" + gameObject().Path() +
                       "\": no player set; ledge markers are ignored");
        m_reportedMissingPlayer = true;
        return;
    }
    // Only the moment of entry is handled, so a marker met during a sequence is dropped, not kept
    // for later.
    if (p->isclimbing) return;

    GameObject& marker = other.gameObject();
    if (marker.CompareTag(kLedgeTag)) {
        p->OnLedgeJump();
        return;
    }
    if (marker.CompareTag(kClimbTag)) {
        Log::Debug("879689");
        GameObject* top = marker.GetChild(0);
        if (!top) {
            Log::Error("climb marker \"" + marker.Path() +
                       "\" has no child to mark its top; climb skipped");
            return;
        }
        p->OnLedgeClimb(*top);
        return;
    }
    if (marker.CompareTag(kHangTag)) {
        // The marker is already inactive when the player receives it below.
        marker.SetActive(false);
        GameObject* shown = nullptr;
        if (auto* item = marker.GetComponent<hangitem>()) {
            shown = item->obj.Get();
            if (!shown)
                Log::Warning("hangitem on \"" + marker.Path() +
                             "\" has no obj; nothing is shown after the hang");
        } else {
            Log::Error("hang marker \"" + marker.Path() +
                       "\" has no hangitem; nothing is shown after the hang");
        }
        p->OnLedgeHanging(marker, shown);
    }
}

}  // namespace lh
