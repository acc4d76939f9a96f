/*
 * Creates tweens of transforms and plain floats and gives the app a handle to steer them. Each
 * factory registers a state with the TweenManager of the object's engine, then fills in two
 * closures: begin captures the starting value, and apply writes the value for a progress k. Since
 * apply reads what begin stored, begin must run first. The handle's setters change that same
 * state, so they can be chained onto a factory call.
 */
#include "platform/tween/Tween.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/tween/TweenManager.hpp"

namespace lh {

// Like the other setters, does nothing on an empty handle and still returns it, so a chain needs
// no check.
Tween& Tween::SetEase(Ease ease) {
    if (m_state) m_state->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A negative delay counts as none: -0.5 is stored as 0.
    if (m_state) m_state->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // Holds a single callback; a second call replaces the first.
    if (m_state) m_state->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (m_state) TweenManager::Finish(*m_state, complete);
}

bool Tween::IsActive() const {
    // The target is tested before it is used, and an object waiting for destruction already counts
    // as inactive even while the state's own flag is set.
    return m_state && m_state->active && m_state->target && !m_state->target->IsDestroyPending();
}

namespace tween {
namespace {

// A tween of a Vector3 property: the start is read when the tween begins, so a delayed tween
// starts from wherever the property is then.
Tween Vector(Transform& target, float duration, std::function<Vector3(const Transform&)> get,
             std::function<void(Transform&, Vector3)> set, Vector3 end) {
    GameObject& object = target.gameObject();
    auto state = TweenManager::Of(object.engine()).Add(object, duration);
    // Shared because begin writes it and apply reads it; captured by value, each closure would
    // have its own copy.
    auto start = std::make_shared<Vector3>();
    Transform* t = &target;  // the state's Ref guards every use against a destroyed target
    state->begin = [t, start, get] { *start = get(*t); };
    // From k = 1 on, the end itself is written, free of rounding. Below that it interpolates: from
    // 0 to 10, k = 0.25 gives 2.5.
    state->apply = [t, start, set, end](float k) {
        set(*t, k >= 1.0f ? end : Vector3::LerpUnclamped(*start, end, k));
    };
    return Tween(state);
}

// Tweens one component and leaves the other two to whoever else changes them, so MoveX and MoveY
// can run on one transform together.
Tween Axis(Transform& target, float duration, std::function<Vector3(const Transform&)> get,
           std::function<void(Transform&, Vector3)> set, int axis, float end) {
    GameObject& object = target.gameObject();
    auto state = TweenManager::Of(object.engine()).Add(object, duration);
    auto start = std::make_shared<float>();
    Transform* t = &target;
    // Returns a reference, so the same lambda reads the start and writes the result. Any axis
    // other than 0 or 1 means z.
    auto component = [axis](Vector3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    state->begin = [t, start, get, component] {
        Vector3 v = get(*t);
        *start = component(v);
    };
    state->apply = [t, start, get, set, component, end](float k) {
        Vector3 v = get(*t);  // the other axes keep whatever they are now
        component(v) = k >= 1.0f ? end : mathf::LerpUnclamped(*start, end, k);
        set(*t, v);
    };
    return Tween(state);
}

// These adapters give world position, local position and scale one getter and setter shape, which
// lets Vector and Axis serve all three.
Vector3 WorldPos(const Transform& t) { return t.Position(); }
void SetWorldPos(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 LocalPos(const Transform& t) { return t.LocalPosition(); }
void SetLocalPos(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 LocalScale(const Transform& t) { return t.LocalScale(); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }

}  // namespace

Tween Move(Transform& target, Vector3 end, float duration) {
    return Vector(target, duration, WorldPos, SetWorldPos, end);
}
Tween MoveX(Transform& target, float end, float duration) {
    return Axis(target, duration, WorldPos, SetWorldPos, 0, end);
}
Tween MoveY(Transform& target, float end, float duration) {
    return Axis(target, duration, WorldPos, SetWorldPos, 1, end);
}
Tween MoveZ(Transform& target, float end, float duration) {
    return Axis(target, duration, WorldPos, SetWorldPos, 2, end);
}
Tween LocalMove(Transform& target, Vector3 end, float duration) {
    return Vector(target, duration, LocalPos, SetLocalPos, end);
}
Tween Scale(Transform& target, Vector3 end, float duration) {
    return Vector(target, duration, LocalScale, SetLocalScale, end);
}
Tween Scale(Transform& target, float uniformEnd, float duration) {
    return Scale(target, Vector3{uniformEnd, uniformEnd, uniformEnd}, duration);
}
Tween ScaleX(Transform& target, float end, float duration) {
    return Axis(target, duration, LocalScale, SetLocalScale, 0, end);
}
Tween ScaleY(Transform& target, float end, float duration) {
    return Axis(target, duration, LocalScale, SetLocalScale, 1, end);
}

// Interpolates Euler angles axis by axis along the signed difference from DeltaAngle. From 350 to
// 10 degrees the difference is +20, so k = 0.5 gives 360, and the last step sets 10 itself rather
// than 370.
Tween Rotate(Transform& target, Vector3 endDegrees, float duration) {
    GameObject& object = target.gameObject();
    auto state = TweenManager::Of(object.engine()).Add(object, duration);
    auto start = std::make_shared<Vector3>();
    auto delta = std::make_shared<Vector3>();
    Transform* t = &target;
    // The differences depend on the start, so they too are worked out when the tween begins, not
    // when it is created.
    state->begin = [t, start, delta, endDegrees] {
        *start = t->LocalEulerAngles();
        *delta = {mathf::DeltaAngle(start->x, endDegrees.x),
                  mathf::DeltaAngle(start->y, endDegrees.y),
                  mathf::DeltaAngle(start->z, endDegrees.z)};
    };
    state->apply = [t, start, delta, endDegrees](float k) {
        // The end lands exactly on the value asked for, not on start + delta's rounding.
        t->SetLocalEulerAngles(k >= 1.0f ? endDegrees : *start + *delta * k);
    };
    return Tween(state);
}

// Tweens any float through the caller's functions. The tween is registered under the owner, so
// whatever get and set capture must live at least as long as the owner or the tween.
Tween To(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
         float end, float duration) {
    auto state = TweenManager::Of(owner.engine()).Add(owner, duration);
    auto start = std::make_shared<float>();
    state->begin = [start, get] { *start = get(); };
    state->apply = [start, set, end](float k) {
        set(k >= 1.0f ? end : mathf::LerpUnclamped(*start, end, k));
    };
    return Tween(state);
}

// Takes no object, so it acts on the current engine's manager, as ActiveCount does; Kill uses the
// engine of the object it is given.
int KillAll(bool complete) { return TweenManager::Of(Engine::Current()).KillAll(complete); }

int Kill(GameObject& object, bool complete) {
    return TweenManager::Of(object.engine()).Kill(object, complete);
}

int ActiveCount() { return TweenManager::Of(Engine::Current()).ActiveCount(); }

}  // namespace tween
}  // namespace lh
