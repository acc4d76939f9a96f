/*
 * Moves a player character from button events and physics callbacks. The input handlers only
 * record what is held; FixedUpdate turns that into movement, jumps and animation states, and
 * LateUpdate lets the camera follow the result. Trigger and collision callbacks collect coins,
 * start a knockback through React or end the run at the door. While m_reaction runs or after m_won
 * is set, FixedUpdate returns before movement, so the "hit" and "won" states are not replaced by
 * "idle", "run" or "air".
 */
#include "app/ShowcasePlayer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void ShowcasePlayer::Register(TypeRegistry& registry) {
    registry.Register<ShowcasePlayer>("ShowcasePlayer")
        .Field("movingSpeed", &ShowcasePlayer::movingSpeed)
        .Field("jumpForce", &ShowcasePlayer::jumpForce)
        .Field("animator", &ShowcasePlayer::animator)
        .Field("groundCheckL", &ShowcasePlayer::groundCheckL)
        .Field("groundCheckR", &ShowcasePlayer::groundCheckR)
        .Field("groundLayers", &ShowcasePlayer::groundLayers)
        .Field("cam", &ShowcasePlayer::cam)
        .Field("cameraOffset", &ShowcasePlayer::cameraOffset)
        .Field("cameraFollow", &ShowcasePlayer::cameraFollow)
        .Field("coinText", &ShowcasePlayer::coinText)
        .Field("effects", &ShowcasePlayer::effects)
        .Field("steps", &ShowcasePlayer::steps)
        .Field("coinClip", &ShowcasePlayer::coinClip)
        .Field("jumpClip", &ShowcasePlayer::jumpClip)
        .Field("footstepsClip", &ShowcasePlayer::footstepsClip)
        .Field("explosionClip", &ShowcasePlayer::explosionClip)
        .Field("clearClip", &ShowcasePlayer::clearClip)
        .Field("coinParticles", &ShowcasePlayer::coinParticles)
        .Field("explosionParticles", &ShowcasePlayer::explosionParticles)
        .Field("winParticles", &ShowcasePlayer::winParticles)
        .Method("OnLeftdown", &ShowcasePlayer::OnLeftdown)
        .Method("OnUp", &ShowcasePlayer::OnUp)
        .Method("onjumpdown", &ShowcasePlayer::onjumpdown)
        .Method("onjumpup", &ShowcasePlayer::onjumpup)
        .Method("AddCoins", &ShowcasePlayer::AddCoins);
}

void ShowcasePlayer::Start() {
    m_body = GetComponent<Rigidbody2D>();
    // The starting position doubles as the place to return to after a fall below kKillHeight.
    m_start = transform().Position();
    if (Camera* c = cam.Get()) {
        Vector3 p = transform().Position();
        // Placing the camera at once avoids a glide from its scene position; its own z is kept.
        c->transform().SetPosition(
            {p.x + cameraOffset.x, p.y + cameraOffset.y, c->transform().Position().z});
    }
}

void ShowcasePlayer::Play(const std::string& state) {
    if (Animator* a = animator.Get()) a->Play(state);
}

// The sign of `x` gives the direction, negative for left, so this one handler serves both ways.
void ShowcasePlayer::OnLeftdown(float x) {
    if (m_won) return;
    m_input = x;
    m_moving = true;
    if (AudioSource* s = steps.Get(); s && footstepsClip) {
        s->clip = footstepsClip;
        s->loop = true;
        s->Play();
    }
}

void ShowcasePlayer::OnUp() {
    if (AudioSource* s = steps.Get()) s->Stop();
    // m_input keeps its last value; m_moving alone decides whether it is used.
    m_moving = false;
}

void ShowcasePlayer::onjumpdown() {
    m_jumpHeld = true;
    // Clearing the wait lets a fresh press jump at the next grounded step, while a held button has
    // to wait kRepeatJump between jumps.
    m_jumpWait = 0;
}

void ShowcasePlayer::onjumpup() { m_jumpHeld = false; }

void ShowcasePlayer::AddCoins(int coins) {
    m_coins += coins;
    if (Text* t = coinText.Get()) t->text = std::to_string(m_coins);
}

// Tells whether something solid lies within kProbeRadius of the given object. Triggers such as
// coins do not count, and neither do the player's own colliders, which would otherwise make it
// stand on itself. An unset probe reports no ground.
bool ShowcasePlayer::Probe(const Ref<GameObject>& at) const {
    const GameObject* probe = at.Get();
    if (!probe) return false;
    for (Collider2D* c : Physics2D::OverlapCircleAll(probe->transform().Position().xy(),
                                                     kProbeRadius, groundLayers))
        if (!c->isTrigger() && &c->gameObject() != &gameObject()) return true;
    return false;
}

// Starts a knockback. Velocity is cleared first so that the push launches the player equally
// whether it was falling, running or standing.
void ShowcasePlayer::React(const char* state, Vector2 push) {
    m_reaction = kReactionSeconds;
    Play(state);
    if (m_body) {
        m_body->SetVelocity({0, 0});
        m_body->AddForce(push, ForceMode2D::Impulse);
    }
}

void ShowcasePlayer::FixedUpdate() {
    const float dt = Time::deltaTime();
    // Either foot is enough, so the player still counts as grounded with one side over an edge.
    // This and the zoom run before the early returns and so go on during a reaction and after the
    // win.
    m_grounded = Probe(groundCheckL) || Probe(groundCheckR);
    Camera* c = cam.Get();
    if (c) {
        float target = m_moving ? kRunZoom : kStandZoom;
        c->orthographicSize = mathf::MoveTowards(c->orthographicSize, target, kZoomStep);
    }
    if (m_reaction > 0) {
        m_reaction -= dt;
        return;
    }
    if (m_won) return;
    if (m_moving) {
        Vector3 p = transform().Position();
        // The target lies m_input units along the object's right axis and the step is capped at
        // movingSpeed * dt. With input -1, speed 5 and dt 0.02 the player moves 0.1 to the left.
        transform().SetPosition(
            Vector3::MoveTowards(p, p + transform().Right() * m_input, movingSpeed * dt));
        // Facing follows the direction: the art faces right, a mirrored x faces left.
        Vector3 s = transform().LocalScale();
        // Flips only when the signs differ: input -1 with scale x 1 gives -1, and the next step
        // leaves it alone. Flipping every step would make the player flicker.
        if ((m_input < 0) != (s.x < 0)) transform().SetLocalScale({-s.x, s.y, s.z});
    }
    m_jumpWait -= dt;
    if (m_jumpHeld && m_grounded && m_jumpWait <= 0 && m_body) {
        m_body->AddForce({0, jumpForce}, ForceMode2D::Impulse);
        if (AudioSource* e = effects.Get(); e && jumpClip) e->PlayOneShot(jumpClip);
        // The feet may still touch the ground at the next step, so the wait prevents a second
        // impulse from the same held press.
        m_jumpWait = kRepeatJump;
        // Makes the "air" state start in this step instead of after the next probe.
        m_grounded = false;
    }
    if (!m_grounded)
        Play("air");
    else
        Play(m_moving ? "run" : "idle");
    if (transform().Position().y < kKillHeight) {
        transform().SetPosition(m_start);
        // Without this the speed gained in the fall would carry on from the start position.
        if (m_body) m_body->SetVelocity({0, 0});
    }
}

// Follows after movement is done, with the horizontal offset mirrored to the side the player
// faces.
void ShowcasePlayer::LateUpdate() {
    Camera* c = cam.Get();
    if (!c) return;
    Vector3 p = transform().Position();
    bool left = transform().LocalScale().x < 0;
    Vector3 eye = c->transform().Position();
    Vector3 target{p.x + (left ? -cameraOffset.x : cameraOffset.x), p.y + cameraOffset.y, eye.z};
    // The share of the remaining distance covered this frame: cameraFollow 5 at 0.02 s gives 0.1.
    // The cap at 1 keeps a long frame from overshooting the target.
    float k = std::min(1.0f, Time::deltaTime() * cameraFollow);
    c->transform().SetPosition(eye + (target - eye) * k);
}

void ShowcasePlayer::OnTriggerEnter2D(Collider2D& other) {
    GameObject& o = other.gameObject();
    if (o.CompareTag("Coin")) {
        AddCoins(10);
        if (AudioSource* e = effects.Get(); e && coinClip) e->PlayOneShot(coinClip);
        if (ParticleSystem* p = coinParticles.Get()) {
            p->transform().SetPosition(o.transform().Position());
            p->Emit(12);
        }
        // The coin goes last because its position is still needed for the particles.
        engine().Destroy(o);
    } else if (o.CompareTag("TNT")) {
        if (AudioSource* e = effects.Get(); e && explosionClip) e->PlayOneShot(explosionClip);
        if (ParticleSystem* p = explosionParticles.Get()) {
            p->transform().SetPosition(o.transform().Position());
            p->Emit(40);
        }
        // The push points away from the blast: TNT at x 2 and the player at x 3 give +4, to the
        // right. Equal positions push left.
        bool fromLeft = o.transform().Position().x < transform().Position().x;
        React("hit", {fromLeft ? 4.0f : -4.0f, 9});
    } else if (o.name() == "DoorComplete" && !m_won) {
        // Set once and tested in the condition above, so touching the door again does not repeat
        // the celebration.
        m_won = true;
        // Releases the movement button on the player's behalf, which stops the looping footsteps
        // and returns the camera to its standing zoom.
        OnUp();
        Play("won");
        if (AudioSource* e = effects.Get(); e && clearClip) e->PlayOneShot(clearClip);
        if (ParticleSystem* p = winParticles.Get()) {
            p->transform().SetPosition(transform().Position() + Vector3{0, 1.5f, 0});
            p->Emit(60);
        }
    }
}

// Touching an enemy throws the player back the same way as TNT, but lower and with more sideways
// push.
void ShowcasePlayer::OnCollisionEnter2D(const Collision2D& collision) {
    const GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Enemy")) return;
    bool fromLeft = other->transform().Position().x < transform().Position().x;
    React("hit", {fromLeft ? 5.0f : -5.0f, 6});
}

}  // namespace lh
