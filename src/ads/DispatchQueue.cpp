#include "ads/DispatchQueue.hpp"

#include <utility>

namespace lh {

DispatchQueue::~DispatchQueue() = default;

void DispatchQueue::Enqueue(Action action) {
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        lock.unlock();
        return;  // `action` is destroyed here, outside the lock
    }
    m_entries.push_back(Entry{m_nextSequence++, std::move(action)});
    m_empty.store(false, std::memory_order_release);
    // The draining thread's own action runs in the same pass; so must everything ahead of it,
    // or the order of the queue would break.
    if (m_drainThread == std::this_thread::get_id()) m_passEnd = m_nextSequence;
}

void DispatchQueue::Drain(const std::function<void(const Action&)>& run) {
    if (m_empty.load(std::memory_order_acquire)) return;

    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    m_drainLocks.fetch_add(1, std::memory_order_relaxed);
    // A drain from inside one of this thread's own actions leaves the work to the pass under
    // way, which still holds earlier actions in its batch.
    if (m_drainThread == self) return;
    m_drainThread = self;
    m_passEnd = m_nextSequence;
    struct PassEnd {
        DispatchQueue& queue;
        std::unique_lock<std::mutex>& lock;
        ~PassEnd() {
            if (!lock.owns_lock()) lock.lock();
            queue.m_drainThread = std::thread::id();
        }
    } passEnd{*this, lock};

    // The entries of the pass are a prefix of the queue, taken in batches so that the lock is
    // taken once per batch rather than once per action. An action queued by one of them lands
    // behind the batch, which keeps the order.
    std::deque<Entry> batch;
    while (!m_closed && !m_entries.empty() && m_entries.front().sequence < m_passEnd) {
        if (m_entries.back().sequence < m_passEnd) {
            batch.swap(m_entries);
        } else {
            while (m_entries.front().sequence < m_passEnd) {
                batch.push_back(std::move(m_entries.front()));
                m_entries.pop_front();
            }
        }
        m_empty.store(m_entries.empty(), std::memory_order_release);
        lock.unlock();
        for (Entry& entry : batch) {
            if (entry.action) run(entry.action);
            entry.action = nullptr;  // what it captured goes now, not when the batch goes
        }
        batch.clear();
        lock.lock();
    }
}

void DispatchQueue::Close() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_entries);
        m_empty.store(true, std::memory_order_release);
    }
    // Destroyed outside the lock: a captured object's destructor may enqueue again.
}

}  // namespace lh
