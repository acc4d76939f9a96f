#pragma once
// The kit's side of Firebase Analytics: whether its start-up has succeeded.

#include <atomic>

namespace lh {

/// Static; its state belongs to the running engine.
class FirebaseManager {
public:
    /// True once Firebase Analytics has been started; the revenue reports send nothing before.
    /// Atomic: the start-up continuation sets it on an SDK task thread. Reach it on the main
    /// thread; a continuation holds FirebaseReadiness::SharedFlag() instead.
    static std::atomic<bool>& hasInitialized();
};

}  // namespace lh
