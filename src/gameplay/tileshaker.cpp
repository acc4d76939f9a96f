/*
 * Takes a tile through one cycle. A collision with the player starts shake, whose tween
 * completions call it again for each step until it drops the tile and hands over to back, which
 * waits, raises the tile and makes it solid. isfall stays set for the whole cycle, and shakecount
 * carries the step number from one call of shake to the next.
 */
#include "gameplay/tileshaker.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

namespace {

constexpr const char* kFallingState = "tilecolor";
constexpr const char* kReturningState = "tilecoloron";

// Restarts the tile's animation player from its initial pose in `state`.
void PlayFromStart(Animator* animator, const char* state, bool enable) {
    if (!animator) return;
    animator->Rebind();
    if (enable) animator->SetEnabled(true);
    animator->Play(state);
}

}  // namespace

void tileshaker::Register(TypeRegistry& registry) {
    registry.Register<tileshaker>("tileshaker")
        .Field("shakecount", &tileshaker::shakecount)
        .Field("isfall", &tileshaker::isfall)
        .Method("shake", &tileshaker::shake)
        .Method("back", &tileshaker::back);
}

void tileshaker::OnCollisionEnter2D(const Collision2D& collision) {
    // Contacts during a running cycle stop at isfall; otherwise a second chain of tweens would
    // move the same transform and advance the same counter.
    if (!collision.collider || !collision.collider->CompareTag("Player") || isfall) return;
    isfall = true;
    Log::Debug("2222");
    shake();
}

void tileshaker::shake() {
    ++shakecount;
    Transform& t = transform();
    // The counter is raised first, so calls 1 and 2 wiggle for 0.3 s each and call 3 falls.
    if (shakecount <= kWiggles) {
        tween::MoveX(t, t.Position().x + kWiggleDistance, kWiggleHalf).OnComplete([this] {
            Transform& tt = transform();
            tween::MoveX(tt, tt.Position().x - kWiggleDistance, kWiggleHalf).OnComplete([this] {
                shake();
            });
        });
        return;
    }
    // The fall: the character drops through while the tile sinks out of view.
    if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(false);
    PlayFromStart(GetComponent<Animator>(), kFallingState, true);
    // The target is relative: a tile at y = 3 sinks to -7, and back adds the same 10 to return it
    // to 3.
    tween::MoveY(t, t.Position().y - kFallDistance, kFallDuration).OnComplete([this] { back(); });
}

void tileshaker::back() {
    shakecount = 0;
    // A scale tween to the scale the tile already has: a timed wait with a completion.
    tween::Scale(transform(), 1.0f, kAwayTween).SetDelay(kAwayDelay).OnComplete([this] {
        PlayFromStart(GetComponent<Animator>(), kReturningState, false);
        Transform& t = transform();
        tween::MoveY(t, t.Position().y + kFallDistance, kReturnDuration).OnComplete([this] {
            if (auto* animator = GetComponent<Animator>()) animator->SetEnabled(false);
            if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(true);
            // Cleared last, once the tile is back in place and solid, so the next contact can
            // start a new cycle.
            isfall = false;
        });
    });
}

}  // namespace lh
