#pragma once
// Runs the stepped routines of an engine's behaviours.

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/core/Object.hpp"
#include "platform/core/Routine.hpp"

namespace lh {

class Behaviour;
struct TimeState;

/// Owns every running routine and resumes those whose wait is over, once a frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time) : m_time(time) {}
    ~RoutineScheduler();

    /// Runs the routine's first step now; keeps it when it suspends.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    /// Stops one routine; a routine that is running stops at its next wait.
    void Stop(RoutineHandle handle);
    /// Stops every routine of `owner`.
    void StopAll(const Behaviour& owner);
    /// Resumes every routine whose wait is over (routines started during this pass wait for
    /// the next frame).
    void Step();
    /// Number of routines alive (tests).
    std::size_t Count() const;

private:
    struct Entry {
        std::uint64_t id;
        Ref<Behaviour> owner;
        const Behaviour* ownerKey;
        Routine root;
        detail::RoutineWait wait;
        bool running = false;
        bool stopped = false;
    };
    void Resume(Entry& e);
    static void LogThrown(const Entry& e, std::exception_ptr error, const char* where);
    bool Due(const Entry& e) const;
    void Compact();

    const TimeState& m_time;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::uint64_t m_nextId = 1;
    int m_depth = 0;
};

}  // namespace lh
