#pragma once
// The tween facility: animate a transform's position, scale or rotation (or any float) to an
// absolute end value over a duration, with an ease, a delay and a completion callback.
//
//   tween::Rotate(transform(), {0, 0, 90}, 1.0f).OnComplete([this] { ... });

#include <functional>
#include <memory>

#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"
#include "platform/tween/Ease.hpp"

namespace lh {

class Engine;
class GameObject;
class Transform;
struct TweenState;

/// Handle to a running tween. Setters apply before the tween's first update.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : m_state(std::move(state)) {}

    /// The curve; OutQuad when never set.
    Tween& SetEase(Ease ease);
    /// Seconds of game time before the tween begins (its start value is read then).
    Tween& SetDelay(float seconds);
    /// Runs once when the tween reaches its end (never when killed or its target is destroyed).
    Tween& OnComplete(std::function<void()> callback);
    /// Stops the tween; with `complete` it jumps to the end and runs the completion.
    void Kill(bool complete = false);
    /// True until it completes or is killed.
    bool IsActive() const;

private:
    std::shared_ptr<TweenState> m_state;
};

namespace tween {

/// World position to `end` over `duration` seconds.
Tween Move(Transform& target, Vector3 end, float duration);
Tween MoveX(Transform& target, float end, float duration);
Tween MoveY(Transform& target, float end, float duration);
Tween MoveZ(Transform& target, float end, float duration);
/// Local position to `end`.
Tween LocalMove(Transform& target, Vector3 end, float duration);
/// Local scale to `end`, to a uniform `end`, or one axis.
Tween Scale(Transform& target, Vector3 end, float duration);
Tween Scale(Transform& target, float uniformEnd, float duration);
Tween ScaleX(Transform& target, float end, float duration);
Tween ScaleY(Transform& target, float end, float duration);
/// Local Euler rotation (degrees) to `end`, each axis the shorter way.
Tween Rotate(Transform& target, Vector3 endDegrees, float duration);
/// Any float, read by `get` when the tween begins and written by `set`; ends with `owner`.
Tween To(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
         float end, float duration);

/// Stops every running tween of the current engine without running completions (or with
/// them, when `complete`). Returns how many were stopped.
int KillAll(bool complete = false);
/// Stops the tweens whose target is `object`'s transform.
int Kill(GameObject& object, bool complete = false);
/// Number of running tweens.
int ActiveCount();

}  // namespace tween
}  // namespace lh
