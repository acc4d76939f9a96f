#pragma once
// A component with handlers that the engine calls: the unit of the system's code.

#include <string_view>

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

namespace lh {

class Collider2D;
struct Collision2D;

/// A component the engine drives. It is live while enabled and its object is active in the
/// hierarchy; only live behaviours get Update, FixedUpdate, LateUpdate and contacts.
class Behaviour : public Component {
public:
    /// Which per-frame callbacks a type overrides (set when the engine makes the behaviour).
    static constexpr unsigned kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4,
                              kHookCollision = 8, kHookTrigger = 16, kHookAll = 31;
    Behaviour() { MarkBehaviour(); }
    void SetHookMask(unsigned mask) { m_hooks = mask; }
    unsigned HookMask() const { return m_hooks; }

    bool Enabled() const { return m_enabled; }
    /// Enables or disables the behaviour; OnEnable/OnDisable follow when liveness changes.
    void SetEnabled(bool enabled);
    /// Enabled and on an object active in the hierarchy.
    bool IsLive() const { return m_live; }
    bool isActiveAndEnabled() const { return m_live; }

    /// Starts a stepped routine owned by this behaviour; its first step runs now. Does nothing
    /// (returns an empty handle) when the object is inactive.
    RoutineHandle StartCoroutine(Routine routine);
    /// Stops one routine for good; an empty or finished handle is ignored.
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    /// Calls the method registered under `method` on this behaviour after `delay` seconds of
    /// game time. An unknown name logs an error naming the type and the method.
    void Invoke(std::string_view method, float delay);
    /// As Invoke, then again every `repeatRate` seconds.
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// A solid contact began with `collision.collider`.
    virtual void OnCollisionEnter2D(const Collision2D& collision) { (void)collision; }
    /// A trigger contact began with `other`.
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }

private:
    friend class Engine;
    friend class GameObject;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;
    bool m_destroyed = false;
    unsigned m_hooks = kHookAll;
};

}  // namespace lh
