#pragma once
// The main-thread queue itself: a first-in-first-out list of actions that any thread appends to
// and one thread at a time drains, without ever running game code under the queue's lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lh {

/// Thread-safe action queue. Enqueue from any thread; Drain from the thread that runs the
/// actions (the main thread). Actions run one at a time, in the order in which Enqueue took
/// the lock, and outside the lock, so that an SDK thread never waits on an action.
class DispatchQueue {
public:
    /// A parameterless action; an empty one is skipped when its turn comes.
    using Action = std::function<void()>;

    DispatchQueue() = default;
    /// Drops whatever still waits; never copied.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    /// Appends `action` at the tail and clears the empty flag, both under the lock. Never runs
    /// the action. After Close the action is dropped (destroyed on the calling thread).
    void Enqueue(Action action);

    /// One pass: unless the empty flag says nothing waits (then no lock is taken), hands every
    /// action that was waiting when the pass began to `run`, one at a time, with the lock
    /// released. Actions that the draining thread enqueues during the pass join it, and with
    /// them every action queued before them; actions other threads add later wait for the next
    /// pass; a Drain from inside one of the pass's own actions does nothing. `run` must not
    /// throw.
    void Drain(const std::function<void(const Action&)>& run);

    /// True when no action waits. Lock-free; may be stale by one Enqueue on another thread.
    bool Empty() const { return m_empty.load(std::memory_order_acquire); }

    /// Drops every waiting action and refuses new ones: the engine that drained it is gone.
    void Close();

    /// Number of passes that took the lock so far (idle passes take none). Drain's thread.
    std::uint64_t DrainLockCount() const { return m_drainLocks.load(std::memory_order_relaxed); }

private:
    struct Entry {
        std::uint64_t sequence;  // lock order of the Enqueue
        Action action;
    };

    // Guards every member below except the atomics. Held only for an append, a pop or a flag
    // write, never while an action runs.
    std::mutex m_mutex;
    std::deque<Entry> m_entries;
    std::uint64_t m_nextSequence = 0;
    // The pass under way runs entries with a sequence below this.
    std::uint64_t m_passEnd = 0;
    // The thread whose pass is under way, or none.
    std::thread::id m_drainThread;
    bool m_closed = false;

    // True exactly when m_entries is empty; written only under m_mutex, read without it.
    std::atomic<bool> m_empty{true};
    std::atomic<std::uint64_t> m_drainLocks{0};
};

}  // namespace lh
