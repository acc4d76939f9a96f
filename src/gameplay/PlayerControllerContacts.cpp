// Contacts of the player character: enemies, coins, the exit door, explosives, checkpoints and
// hand pickups; the death and win sequences; revival.

#include "flow/Main.hpp"
#include "flow/SoundManager.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/CheckPoint.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

namespace {

void PlayAt(const Ref<ParticleSystem>& effect, Vector3 where) {
    if (ParticleSystem* p = effect.Get()) {
        p->transform().SetPosition(where);
        p->Play();
    }
}

}  // namespace

void PlayerController::OnCollisionEnter2D(const Collision2D& collision) {
    // Unlike the triggers, an enemy counts even after the level ended (during the win
    // sequence, say).
    if (collision.gameObject && collision.gameObject->CompareTag("Enemy")) EnemyDeath();
}

void PlayerController::OnTriggerEnter2D(Collider2D& other) {
    if (LevelOver()) return;
    GameObject& touched = other.gameObject();
    // Several colliders of the character (body, probe filler, sensors) may meet one coin in the
    // same step; the first one takes it, the others find it on its way out.
    if (touched.IsDestroyPending()) return;
    // Independent tests on the same contact, in this order.
    if (touched.CompareTag("Coin")) {
        if (Main* m = Level()) m->OnCoins();
        PlayAt(CoinParti, touched.transform().Position());
        engine().Destroy(touched);
    }
    if (touched.name() == "DoorComplete") TouchDoor();
    if (touched.CompareTag("TNT")) TouchExplosive(touched);
    if (touched.CompareTag("checkpoint")) TouchCheckpoint(touched);
    if (touched.CompareTag("pick")) TouchPickup(other);
}

void PlayerController::EnemyDeath() {
    // One death at a time: an enemy that touches the falling character again, or one met while
    // an explosion flings it, would report a second fail for the same death.
    if (m_dying) return;
    m_dying = true;
    Log::Debug("lvlfail");
    SetLevelOver(true);
    PlayRole(kAnimHit);
    const Vector3 lying{0, 0, kEnemyLieAngle};
    tween::Rotate(transform(), lying, kEnemyFallSeconds).OnComplete([this, lying] {
        // Already lying at the angle: a pause before the fail.
        tween::Rotate(transform(), lying, kEnemyLieSeconds).OnComplete([this] {
            if (Main* m = Level()) m->OnLevelFail();
        });
    });
}

void PlayerController::TouchDoor() {
    Log::Debug("lvlcomplete");
    SetLevelOver(true);
    PlayRole(kAnimStand);
    Main* m = Level();
    if (m && m->pausbtn) m->pausbtn->SetActive(false);
    // With the character at scale 0.3 both scale tweens are timed holds.
    tween::Scale(transform(), kWinScale, kWinFirstSeconds).OnComplete([this] {
        Main* main = Level();
        if (main && main->finapartichar) {
            main->finapartichar->transform().SetPosition(transform().Position());
            main->finapartichar->SetActive(true);
        }
        PlayRole(kAnimWon);
        tween::Scale(transform(), kWinScale, kWinCelebrateSeconds).OnComplete([this] {
            if (Main* done = Level()) done->OnLevelWin();
        });
    });
}

void PlayerController::TouchExplosive(GameObject& tnt) {
    m_dying = true;
    Log::Debug("lvlfail");
    if (Rigidbody2D* body = rb.Get()) {
        body->SetBodyType(RigidbodyType2D::Kinematic);
        // A kinematic body keeps moving with its velocity; the fling tween owns the position.
        body->SetVelocity({0, 0});
    }
    SetLevelOver(true);
    PlayRole(kAnimHit);
    if (SoundManager* s = SoundManager::instance()) SoundManager::PlayShared(s->explosion);
    PlayAt(ExplosionParti, tnt.transform().Position());

    Vector3 p = transform().Position();
    tween::Move(transform(), {p.x + kBlastFling.x, p.y + kBlastFling.y, 0}, kBlastFlingSeconds);
    const Vector3 tilted{0, 0, kBlastTurnAngle};
    tween::Rotate(transform(), tilted, kBlastTurnSeconds).OnComplete([this, tilted] {
        tween::Rotate(transform(), tilted, kBlastTurnSeconds).OnComplete([this] {
            if (Main* m = Level()) m->OnLevelFail();
        });
    });
}

void PlayerController::TouchCheckpoint(GameObject& checkpoint) {
    if (CheckPoint* c = checkpoint.GetComponent<CheckPoint>())
        c->setPos();
    else
        Log::Error("checkpoint \"" + checkpoint.Path() +
                   "\" has no CheckPoint behaviour; its position is not stored");
    if (Animator* a = checkpoint.GetComponent<Animator>()) a->SetEnabled(true);
    hascheckpoint = true;
}

void PlayerController::TouchPickup(Collider2D& pickup) {
    Log::Debug("1424");
    pickup.SetEnabled(false);
    GameObject* offered = &pickup.gameObject();
    Main* m = Level();
    if (const characterchange* skin = offered->GetComponentInParent<characterchange>()) {
        offered = &skin->gameObject();
        if (m) m->tempskin = skin->index;
    } else {
        Log::Error("hand pickup \"" + offered->Path() +
                   "\" has no characterchange; the offer keeps the previous hand");
    }
    if (m && m->adpannel) m->adpannel->SetActive(true);
    ismove = false;
    isclimbing = false;
    isButtonDown = false;
    isGrounded = true;
    PlayRole(kAnimStand);
    if (m) m->tempskinad = offered;
}

void PlayerController::OnRevive() {
    // A run held since before the death waits for a new press too; one pressed while the
    // character turns upright counts.
    m_runHeld = false;
    const GameManager& state = GameManager::Instance();
    transform().SetPosition(state.HasCheckpoint ? state.CheckpointPos : kReviveStart);
    tween::Rotate(transform(), Vector3::Zero(), kReviveTurnSeconds).OnComplete([this] {
        gameObject().SetActive(true);
        // An explosion left the body kinematic and a fall left it falling: play resumes on a
        // body that gravity moves again, at rest.
        if (Rigidbody2D* body = rb.Get()) {
            body->SetBodyType(RigidbodyType2D::Dynamic);
            body->SetVelocity({0, 0});
            body->SetAngularVelocity(0);
        }
        // A run button released while the character was dying was ignored, so the old run would
        // carry it off again, often straight back into the pit: it waits for a new press.
        ismove = false;
        m_leavingGround = false;
        // The assists start over from the revival point: nothing waits from before the death.
        m_airSteps = kCoyoteSteps + 1;
        m_jumpedSinceGround = true;
        m_bufferAge = kJumpBufferSteps + 1;
        SetLevelOver(false);
        m_dying = false;
        StopCoroutine(m_poll);
        m_poll = StartCoroutine(For2Jump());
    });
}

}  // namespace lh
