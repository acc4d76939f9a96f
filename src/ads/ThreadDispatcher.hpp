#pragma once
// The one crossing of the kit from SDK threads to the main thread: any thread hands an action
// to Enqueue; a hidden dispatcher that survives scene loads runs the waiting actions, in order,
// at its late frame tick.

#include <exception>
#include <functional>

#include "ads/DispatchQueue.hpp"
#include "platform/core/Behaviour.hpp"

namespace lh {

class Engine;

/// The main-thread dispatcher. Its state is class-wide, shared by every instance and owned by
/// the running engine; the queue itself stays reachable from SDK threads while the engine is
/// torn down and refuses actions once it is gone.
class ThreadDispatcher final : public Behaviour {
public:
    /// A parameterless action; an empty one is skipped when its turn comes.
    using Action = DispatchQueue::Action;

    /// Any thread. Appends `action` to the running engine's queue; it runs on the main thread at
    /// a later late frame tick, never inside this call. On the main thread the queue is made on
    /// first use. Another thread reaches the queue of the engine that made one most recently;
    /// when no engine has one (it is gone, or none was made yet) the action is dropped.
    static void Enqueue(Action action);

    /// Main thread. Unless a dispatcher is already initialised, creates the hidden object
    /// "Thread Dispatcher" with one dispatcher on it, surviving scene loads.
    static void Initialize();

    /// A dispatcher object has been created by Initialize and not disabled since.
    static bool isInitialized();
    /// The running engine's queue (made on first use). Main thread.
    static DispatchQueue& adEventsQueue();
    /// No action waits in the running engine's queue.
    static bool adEventsQueueEmpty();

    /// Runs the waiting actions (see DispatchQueue::Drain); an action that throws is reported
    /// and the next one runs.
    void LateUpdate() override;
    /// Clears isInitialized; the object stays.
    void OnDisable() override;

private:
    void Run(const Action& action);
    static void ReportFailure(Engine& engine, const std::exception_ptr& error);

    DispatchQueue* m_queue = nullptr;  // the engine's queue, owned by its class-wide state
};

}  // namespace lh
