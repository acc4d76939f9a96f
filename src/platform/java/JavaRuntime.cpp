#include "platform/java/JavaRuntime.hpp"

#include <mutex>

namespace lh::java {

namespace {

// The current runtime is read by any thread that logs through the bridge; guarded by this lock.
std::mutex& CurrentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<JavaRuntime>& CurrentSlot() {
    static std::shared_ptr<JavaRuntime> current;
    return current;
}

}  // namespace

std::shared_ptr<JavaRuntime> JavaRuntime::Install(std::shared_ptr<JavaRuntime> runtime) {
    std::lock_guard lock(CurrentMutex());
    std::swap(CurrentSlot(), runtime);
    return runtime;
}

std::shared_ptr<JavaRuntime> JavaRuntime::Current() {
    std::lock_guard lock(CurrentMutex());
    return CurrentSlot();
}

}  // namespace lh::java
