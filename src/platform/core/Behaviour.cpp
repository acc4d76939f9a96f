/*
 * Turns changes of the enabled flag into live notifications to the engine, and passes coroutines
 * and delayed calls to the engine's schedulers with this behaviour as their owner.
 */
#include "platform/core/Behaviour.hpp"

#include "platform/core/DelayedCalls.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/RoutineScheduler.hpp"

namespace lh {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    GameObject& object = gameObject();
    // The flag is already stored, so a change made on an inactive object or before Awake is kept,
    // but the engine is not notified from here.
    if (!object.m_inWorld || !object.activeInHierarchy() || !m_awoken || m_destroyed) return;
    if (enabled)
        engine().BehaviourBecameLive(*this);
    else
        engine().BehaviourStoppedLive(*this, false);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    // This tests the object, not m_enabled, so a disabled behaviour on an active object can still
    // start a routine.
    if (!gameObject().activeInHierarchy() || m_destroyed || !routine.Valid()) return {};
    return engine().routines().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { engine().routines().Stop(handle); }

void Behaviour::StopAllCoroutines() { engine().routines().StopAll(*this); }

void Behaviour::Invoke(std::string_view method, float delay) {
    engine().delayedCalls().Add(*this, method, delay);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    engine().delayedCalls().Add(*this, method, delay, repeatRate);
}

void Behaviour::CancelInvoke(std::string_view method) {
    engine().delayedCalls().Cancel(*this, method);
}

void Behaviour::CancelInvoke() { engine().delayedCalls().CancelAll(*this); }

bool Behaviour::IsInvoking(std::string_view method) const {
    return engine().delayedCalls().IsPending(*this, method);
}

}  // namespace lh
