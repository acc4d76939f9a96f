/*
 * Keeps callbacks in a queue ordered by due time and runs them one at a time on a worker thread.
 * Post scales the delay and wakes the worker, which sleeps until the earliest item is due and
 * calls it with the mutex released, so a callback may itself Post. Shutdown sets the stop flag,
 * empties the queue and joins the worker.
 */
#include "platform/sdk/sim/RealTimeScheduler.hpp"

#include <exception>

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

// A zero or negative scale becomes 1, which also keeps Now from dividing by zero.
RealTimeScheduler::RealTimeScheduler(double timeScale)
    : m_timeScale(timeScale > 0 ? timeScale : 1.0),
      m_start(Clock::now()),
      m_thread([this] { Run(); }) {}

RealTimeScheduler::~RealTimeScheduler() { Shutdown(); }

void RealTimeScheduler::Post(double delaySeconds, std::function<void()> callback,
                             std::string description) {
    // A negative delay counts as zero; 2 simulated seconds at a scale of 0.5 become 1 real second.
    const auto realDelay = std::chrono::duration<double>(std::max(0.0, delaySeconds) * m_timeScale);
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_items.push(Item{Clock::now() + std::chrono::duration_cast<Clock::duration>(realDelay),
                          m_nextSequence++, std::move(callback), std::move(description)});
    }
    m_wake.notify_one();
}

double RealTimeScheduler::Now() const {
    return std::chrono::duration<double>(Clock::now() - m_start).count() / m_timeScale;
}

void RealTimeScheduler::Shutdown() {
    // Declared outside the lock so that dropped callbacks are destroyed after its release; a
    // capture's destructor that calls Post would otherwise deadlock.
    std::priority_queue<Item, std::vector<Item>, Later> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        std::swap(dropped, m_items);
    }
    m_wake.notify_all();
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        Log::Error(
            "Simulator scheduler shut down from its own callback; its thread is left to end by "
            "itself");
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void RealTimeScheduler::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_items.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // A copy: the queue may grow, and move its items, while the lock is released.
        const Clock::time_point due = m_items.top().due;
        if (due > Clock::now()) {
            // A new item or Shutdown can end this wait early, so the loop checks everything again.
            m_wake.wait_until(lock, due);
            continue;
        }
        // The move leaves due and sequence intact, so pop can still compare the item.
        Item item = std::move(const_cast<Item&>(m_items.top()));
        m_items.pop();
        lock.unlock();
        try {
            if (item.callback) item.callback();
        } catch (const std::exception& e) {
            Log::Error("Simulator callback '" + item.description + "' threw: " + e.what());
        } catch (...) {
            Log::Error("Simulator callback '" + item.description + "' threw an unknown exception");
        }
        item = Item{};  // the callback's captures go before the lock is taken again
        lock.lock();
    }
}

}  // namespace lh::sdk::sim
