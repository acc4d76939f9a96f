#pragma once
// The scheduler of a running game: one simulator thread that runs each callback when its
// delay, scaled to real time, has passed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/sim/SimScheduler.hpp"

namespace lh::sdk::sim {

/// Runs callbacks on its own thread. A callback that throws is logged and the thread goes on.
class RealTimeScheduler final : public SimScheduler {
public:
    /// A simulated second lasts `timeScale` real seconds (positive).
    explicit RealTimeScheduler(double timeScale = 1.0);
    /// Shuts down.
    ~RealTimeScheduler() override;
    RealTimeScheduler(const RealTimeScheduler&) = delete;
    RealTimeScheduler& operator=(const RealTimeScheduler&) = delete;

    /// SimScheduler, in real time scaled by timeScale.
    void Post(double delaySeconds, std::function<void()> callback,
              std::string description) override;
    double Now() const override;
    void Shutdown() override;

    /// The id of the simulator thread, for tests that check where callbacks run.
    std::thread::id ThreadId() const { return m_thread.get_id(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        Clock::time_point due;
        std::uint64_t sequence;
        std::function<void()> callback;
        std::string description;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    void Run();

    const double m_timeScale;
    const Clock::time_point m_start;

    // Guards m_items, m_nextSequence and m_stopping: posted from any thread, taken by the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Item, std::vector<Item>, Later> m_items;
    std::uint64_t m_nextSequence = 0;
    bool m_stopping = false;

    std::thread m_thread;  // started last, once everything above exists
};

}  // namespace lh::sdk::sim
