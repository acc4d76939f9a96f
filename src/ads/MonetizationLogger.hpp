#pragma once
// The kit's log lines to the maker's Android logger class, whatever the engine's log setting.

#include <exception>
#include <string_view>

namespace lh {

/// Static. Each call is one static call of a one-string method of the maker's Java class
/// com.quillfern.device.QFMonetization; the class handle is made on first use and kept while
/// the same Java runtime is installed. A failure of the bridge (no runtime, class or method
/// missing) reaches the caller as a java::JavaException. Any thread.
class MonetizationLogger {
public:
    /// The maker's logger class.
    static constexpr std::string_view kLoggerClass = "com.quillfern.device.QFMonetization";

    /// "logMessage" with `message`.
    static void Log(std::string_view message);
    /// "logWarning" with `message`.
    static void LogWarning(std::string_view message);
    /// "logError" with `message`.
    static void LogError(std::string_view message);
    /// "logError" twice: `message`, then the exception's trace (its type and message, and
    /// those of the exceptions nested in it).
    static void LogException(std::string_view message, const std::exception& e);
};

}  // namespace lh
