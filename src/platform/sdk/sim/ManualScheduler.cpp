/*
 * Keeps posted callbacks in an unsorted vector beside a hand-moved clock and finds the next one by
 * scanning for the smallest due time, then the smallest id. A release takes its item out under the
 * mutex and runs it after the lock is gone, because the mutex is not recursive and a callback may
 * itself post, read the clock or release. Since items leave the vector before they run, two
 * releasing threads cannot run the same one. After Shutdown, Post discards what it is given, while
 * the clock can still be moved.
 */
#include "platform/sdk/sim/ManualScheduler.hpp"

#include <algorithm>
#include <stdexcept>

namespace lh::sdk::sim {

void ManualScheduler::Post(double delaySeconds, std::function<void()> callback,
                           std::string description) {
    std::lock_guard lock(m_mutex);
    if (m_stopped) return;
    // A negative delay counts as 0, so no item is due before the clock it was posted at: at 5 s, a
    // delay of -2 gives due 5.
    m_items.push_back(Item{m_nextId++, m_now + std::max(0.0, delaySeconds), std::move(callback),
                           std::move(description)});
}

double ManualScheduler::Now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualScheduler::Shutdown() {
    // Declared before the lock, so it is destroyed after the mutex is released. A captured object
    // whose destructor calls the scheduler would otherwise deadlock.
    std::vector<Item> dropped;
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    std::swap(dropped, m_items);
}

std::size_t ManualScheduler::FirstIndex() const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        // Ids grow with posting order, so they break ties of due time.
        if (m_items[i].due < m_items[best].due ||
            (m_items[i].due == m_items[best].due && m_items[i].id < m_items[best].id)) {
            best = i;
        }
    }
    return best;
}

std::vector<ManualScheduler::Pending> ManualScheduler::PendingCallbacks() const {
    std::lock_guard lock(m_mutex);
    std::vector<Pending> out;
    for (const auto& item : m_items) out.push_back({item.id, item.description, item.due});
    std::sort(out.begin(), out.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    return out;
}

std::size_t ManualScheduler::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

void ManualScheduler::RunTaken(Item item) {
    if (item.callback) item.callback();
}

bool ManualScheduler::ReleaseNext() {
    Item item;
    {
        std::lock_guard lock(m_mutex);
        if (m_items.empty()) return false;
        const std::size_t index = FirstIndex();
        item = std::move(m_items[index]);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        // The clock moves before the callback runs, so a Post from inside it counts its delay from
        // this due time. The maximum keeps the clock from going back for an item that is overdue
        // after Advance.
        m_now = std::max(m_now, item.due);
    }
    RunTaken(std::move(item));
    return true;
}

bool ManualScheduler::Release(std::uint64_t id) {
    Item item;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_items.begin(), m_items.end(),
                               [id](const Item& i) { return i.id == id; });
        if (it == m_items.end()) return false;
        item = std::move(*it);
        m_items.erase(it);
    }
    RunTaken(std::move(item));
    return true;
}

bool ManualScheduler::ReleaseFirstMatching(std::string_view fragment) {
    // Works on a snapshot, so the mutex is free again when Release locks it. An empty fragment
    // matches the first waiting callback.
    for (const Pending& pending : PendingCallbacks()) {
        if (pending.description.find(fragment) != std::string::npos) return Release(pending.id);
    }
    return false;
}

std::size_t ManualScheduler::RunFor(double seconds) {
    double end;
    {
        std::lock_guard lock(m_mutex);
        // The end is fixed once. From 10 s, RunFor(5) ends at 15: a callback due at 12 that posts
        // with delay 2 gets that one run too (due 14), but one with delay 4 (due 16) stays
        // waiting.
        end = m_now + std::max(0.0, seconds);
    }
    std::size_t released = 0;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(m_mutex);
            if (m_items.empty() || m_items[FirstIndex()].due > end) {
                // A callback may have advanced the clock past the end already; it is not set back.
                m_now = std::max(m_now, end);
                return released;
            }
            // Checked before the item is taken, so the callback that would exceed the limit is
            // still waiting after the throw.
            if (released >= kMaxReleasesPerRun) {
                throw std::logic_error("ManualScheduler::RunFor released " +
                                       std::to_string(released) +
                                       " callbacks without reaching its end: a callback loop?");
            }
            const std::size_t index = FirstIndex();
            item = std::move(m_items[index]);
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
            m_now = std::max(m_now, item.due);
        }
        RunTaken(std::move(item));
        ++released;
    }
}

void ManualScheduler::Advance(double seconds) {
    std::lock_guard lock(m_mutex);
    m_now += std::max(0.0, seconds);
}

}  // namespace lh::sdk::sim
