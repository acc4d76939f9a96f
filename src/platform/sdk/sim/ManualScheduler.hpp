#pragma once
// The scheduler of tests: nothing runs by itself. The test releases each callback, on a thread
// of its choosing, and moves a simulated clock by hand, so every flow is deterministic.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/sim/SimScheduler.hpp"

namespace lh::sdk::sim {

/// Holds every posted callback until the test releases it. The clock starts at 0 and moves
/// only by Advance, RunFor and ReleaseNext. A released callback runs on the releasing thread;
/// an exception from it reaches the releasing test.
class ManualScheduler final : public SimScheduler {
public:
    /// A callback waiting for its release.
    struct Pending {
        std::uint64_t id;         ///< for Release
        std::string description;  ///< what it will do
        double due;               ///< simulated time at which its latency is over
    };

    /// Longest chain of callbacks that one RunFor releases before it calls it a loop.
    static constexpr std::size_t kMaxReleasesPerRun = 100000;

    /// SimScheduler: Post holds the callback, Now is the hand-moved clock, Shutdown drops all.
    void Post(double delaySeconds, std::function<void()> callback,
              std::string description) override;
    double Now() const override;
    void Shutdown() override;

    /// The waiting callbacks in release order: by due time, then by posting order.
    std::vector<Pending> PendingCallbacks() const;
    /// Number of waiting callbacks.
    std::size_t PendingCount() const;
    /// Runs the first callback in release order; the clock moves to its due time if that is
    /// later. False when nothing waits.
    bool ReleaseNext();
    /// Runs the callback `id` now, whatever its due time; the clock stays. False if unknown.
    bool Release(std::uint64_t id);
    /// Runs the first waiting callback (in release order) whose description contains
    /// `fragment`; the clock stays. False when none matches.
    bool ReleaseFirstMatching(std::string_view fragment);
    /// Moves the clock by `seconds`, releasing in order every callback that falls due on the
    /// way, those posted meanwhile included. Returns how many ran. A chain longer than
    /// kMaxReleasesPerRun is a std::logic_error.
    std::size_t RunFor(double seconds);
    /// Moves the clock by `seconds` without releasing anything.
    void Advance(double seconds);

private:
    struct Item {
        std::uint64_t id;
        double due;
        std::function<void()> callback;
        std::string description;
    };

    // Index of the first item in release order; m_items must not be empty.
    std::size_t FirstIndex() const;
    void RunTaken(Item item);

    // Guards every member below: tests may release from several threads.
    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
    std::uint64_t m_nextId = 1;
    double m_now = 0;
    bool m_stopped = false;
};

}  // namespace lh::sdk::sim
