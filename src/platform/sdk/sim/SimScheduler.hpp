#pragma once
// Where the simulators' callbacks wait for their latency and then run: on a simulator thread
// in real time, or held until a test releases them.

#include <functional>
#include <string>

namespace lh::sdk::sim {

/// Runs callbacks after a delay of simulated time. Every member is safe to call from any
/// thread, callbacks included.
class SimScheduler {
public:
    /// Implementations are owned through this interface.
    virtual ~SimScheduler() = default;
    /// Runs `callback` once, `delaySeconds` of simulated time from now, never on the calling
    /// thread's stack. Callbacks due at the same time run in the order they were posted.
    /// `description` names the callback for tests and logs. Ignored after Shutdown.
    virtual void Post(double delaySeconds, std::function<void()> callback,
                      std::string description) = 0;
    /// Simulated seconds since the scheduler started.
    virtual double Now() const = 0;
    /// Drops every waiting callback, waits for a running one and stops for good. Must not be
    /// called from a callback.
    virtual void Shutdown() = 0;
};

}  // namespace lh::sdk::sim
