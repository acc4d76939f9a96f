/*
 * Plays the registered `state` once at start on the object's Animator, and does nothing when the
 * object has none.
 */
#include "app/PlayAnimation.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/Animator.hpp"

namespace lh {

void PlayAnimation::Register(TypeRegistry& registry) {
    registry.Register<PlayAnimation>("PlayAnimation").Field("state", &PlayAnimation::state);
}

void PlayAnimation::Start() {
    if (auto* animator = GetComponent<Animator>()) animator->Play(state);
}

}  // namespace lh
