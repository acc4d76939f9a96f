// Ledge sequences of the player character (hop, climb, hang) and the double-jump pad's launch.
// Each sequence is a chain of tweens: a tween of the vertical scale to 0.3, the character's own
// scale, changes nothing and serves as a timed wait with a completion.

#include <string>

#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

namespace {

bool HasBody(const PlayerController& player, const char* sequence) {
    if (player.rb) return true;
    Log::Error(std::string("PlayerController on \"") + player.gameObject().Path() +
               "\": no physics body; " + sequence + " skipped");
    return false;
}

void EnableLedgeSensor(PlayerController& player) {
    if (Collider2D* sensor = player.LedgeCollider.Get()) sensor->SetEnabled(true);
}

void Impulse(Rigidbody2D* body, Vector2 impulse) {
    if (body) body->AddForce(impulse, ForceMode2D::Impulse);
}

// The character's own directions in the x-y plane (the mirror flip does not turn them).
Vector2 Up(const PlayerController& player) { return player.transform().Up().xy(); }
Vector2 Right(const PlayerController& player) { return player.transform().Right().xy(); }

}  // namespace

void PlayerController::OnLedgeJump() {
    if (isclimbing) return;
    if (!HasBody(*this, "ledge hop")) return;
    ismove = false;
    isclimbing = true;
    rb->SetVelocity({0, 0});
    Impulse(rb.Get(), Up(*this) * LedgeJump);
    Vector2 side = Right(*this) * moveInput;  // the direction of the run when the hop starts
    PlayRole(kAnimLedgeLaunch);

    tween::ScaleY(transform(), kHoldScale, kLaunchHoldSeconds).OnComplete([this, side] {
        Impulse(rb.Get(), side * LedgeMove);
        tween::ScaleY(transform(), kHoldScale, kHopHoldSeconds).OnComplete([this] {
            isclimbing = false;
            EnableLedgeSensor(*this);
            if (rb) rb->SetGravityScale(kLedgeGravityScale);
        });
    });
}

void PlayerController::OnLedgeClimb(GameObject& obj) {
    if (isclimbing) return;
    if (!HasBody(*this, "ledge climb")) return;
    ismove = false;
    isclimbing = true;
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 0});
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    PlayRole(kAnimLedgeClimb);

    Vector3 top = obj.transform().Position();
    float distance = (transform().Position().xy() - top.xy()).Magnitude();
    tween::MoveY(transform(), top.y + kClimbAbove, distance * kClimbSecondsPerUnit)
        .SetEase(Ease::Linear)
        .OnComplete([this] {
            Rigidbody2D* body = rb.Get();
            if (body) body->SetBodyType(RigidbodyType2D::Dynamic);
            Impulse(body, Up(*this) * kClimbLaunch);
            Vector2 side = Right(*this) * moveInput;  // taken at the top, not at the start
            if (body) body->SetGravityScale(kLedgeGravityScale);
            PlayRole(kAnimLedgeLaunch);
            tween::ScaleY(transform(), kHoldScale, kLaunchHoldSeconds).OnComplete([this, side] {
                Impulse(rb.Get(), side * LedgeMove);
                tween::ScaleY(transform(), kHoldScale, kClimbHoldSeconds).OnComplete([this] {
                    Log::Debug("51515");
                    isclimbing = false;
                    EnableLedgeSensor(*this);
                });
            });
        });
}

void PlayerController::OnLedgeHanging(GameObject& obj, GameObject* obj1) {
    // No isclimbing test: the sensor made it before it hid the marker.
    if (!HasBody(*this, "ledge hang")) return;
    ismove = false;
    isclimbing = true;
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 0});
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    PlayRole(kAnimLedgeHang);
    if (Collider2D* sensor = LedgeCollider.Get()) sensor->SetEnabled(false);

    Vector3 grip = obj.transform().Position();
    float distance = (transform().Position().xy() - grip.xy()).Magnitude();
    // The drop under the bar runs beside the slide; only the slide's end lets go.
    tween::MoveY(transform(), grip.y - kHangBelow, distance * kHangDropSecondsPerUnit);
    Ref<GameObject> shown(obj1);
    bool hasShown = obj1 != nullptr;
    tween::MoveX(transform(), grip.x, distance * kHangSlideSecondsPerUnit)
        .SetEase(Ease::Linear)
        .OnComplete([this, shown, hasShown] {
            Rigidbody2D* body = rb.Get();
            if (body) body->SetBodyType(RigidbodyType2D::Dynamic);
            Impulse(body, Up(*this) * kHangRelease);
            if (body) body->SetGravityScale(kLedgeGravityScale);
            PlayRole(kAnimLedgeLaunch);
            Impulse(body, Right(*this) * (kHangRelease * LedgeMove * moveInput));
            tween::ScaleY(transform(), kHoldScale, kHangHoldSeconds)
                .OnComplete([this, shown, hasShown] {
                    isclimbing = false;
                    EnableLedgeSensor(*this);
                    if (shown)
                        shown->SetActive(true);
                    else if (hasShown)
                        Log::Error("PlayerController on \"" + gameObject().Path() +
                                   "\": the object to show after the hang is gone");
                });
        });
}

void PlayerController::OnJumpTile() {
    Log::Debug("3123");
    if (!isGrounded) return;
    if (!HasBody(*this, "pad launch")) return;
    rb->SetVelocity(kPadLaunch);
}

}  // namespace lh
