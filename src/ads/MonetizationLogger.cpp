#include "ads/MonetizationLogger.hpp"

#include <memory>
#include <mutex>

#include "ads/ExceptionText.hpp"
#include "platform/java/JavaClass.hpp"

namespace lh {

namespace {

// The handle belongs to a Java runtime, which is process-wide and reached from any thread (the
// consent SDK's answer logs too), so it is kept beside the runtime rather than in an engine.
// A newly installed runtime gets a handle of its own.
class LoggerHandle {
public:
    static std::shared_ptr<java::JavaClass> Get() {
        static LoggerHandle handle;
        std::shared_ptr<java::JavaRuntime> runtime = java::JavaRuntime::Current();
        std::lock_guard lock(handle.m_mutex);
        // m_class holds its runtime, so an equal address is the same runtime.
        if (!handle.m_class || handle.m_runtime != runtime.get()) {
            // A failure leaves the old handle in place and reaches the caller.
            auto made =
                std::make_shared<java::JavaClass>(runtime, MonetizationLogger::kLoggerClass);
            handle.m_class = std::move(made);
            handle.m_runtime = runtime.get();
        }
        return handle.m_class;
    }

private:
    // Guards both members: any thread may log.
    std::mutex m_mutex;
    std::shared_ptr<java::JavaClass> m_class;
    const java::JavaRuntime* m_runtime = nullptr;
};

void CallLogger(std::string_view method, std::string_view text) {
    LoggerHandle::Get()->CallStatic(method, text);
}

}  // namespace

void MonetizationLogger::Log(std::string_view message) { CallLogger("logMessage", message); }

void MonetizationLogger::LogWarning(std::string_view message) { CallLogger("logWarning", message); }

void MonetizationLogger::LogError(std::string_view message) { CallLogger("logError", message); }

void MonetizationLogger::LogException(std::string_view message, const std::exception& e) {
    CallLogger("logError", message);
    CallLogger("logError", ExceptionText::Trace(e));
}

}  // namespace lh
