#pragma once
// Tries many continuations of one game state at once: each job runs in a child process forked
// from the caller, which starts with the caller's whole state (copy on write) and sends back
// its Outcome. Headless runs hold no threads between frames (the SDK clock's releases run on
// a thread that is joined within the frame), so a fork between frames is sound; a child
// leaves by _exit and never touches the parent's files on the way out.

#include <functional>

#include "AttemptRunner.hpp"

namespace lh {

class ForkPool {
public:
    explicit ForkPool(int jobs) : m_jobs(jobs < 1 ? 1 : jobs) {}
    /// work(i) for each i in [0, n), in children, `jobs` at a time; the outcomes in order. A
    /// child that crashes gives an Outcome with `failed` set.
    std::vector<Outcome> Map(int n, const std::function<Outcome(int)>& work) const;
    int jobs() const { return m_jobs; }

private:
    int m_jobs;
};

}  // namespace lh
