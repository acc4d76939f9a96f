#pragma once
// Whether Firebase Analytics has finished its start-up: `hasInitialized` of FirebaseManager.
// FirebaseManager (in ads/) sets it and the revenue reports here read it; it lives here because
// ads/ builds on ads/networks/, never the other way round.

#include <atomic>
#include <memory>

namespace lh {

/// The running engine's start-up flag of Firebase Analytics, false in a new engine.
class FirebaseReadiness {
public:
    /// The flag itself; atomic because Firebase's start-up continuation sets it on a task
    /// thread of the SDK. Reach it on the main thread.
    static std::atomic<bool>& Flag();
    /// The same flag, shared: what a continuation on an SDK thread holds, since it may run after
    /// the engine is gone. Reach it on the main thread, use it anywhere.
    static std::shared_ptr<std::atomic<bool>> SharedFlag();
};

}  // namespace lh
