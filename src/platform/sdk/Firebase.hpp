#pragma once
// The Firebase Analytics SDK as the kit and the game use it: the dependency check, the default
// app, collection, consent mode, a user property and events with ordered parameters.
//
// Threads: the dependency check answers on a task thread of the SDK; everything else may be
// called from any thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lh::sdk {

namespace firebase {

/// Result of the dependency check, named as the SDK names it.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};

/// The member name, e.g. "Available" or "UnavailableOther".
std::string_view DependencyStatusName(DependencyStatus status);

/// Kinds of storage that consent mode governs.
enum class ConsentType { AdStorage, AnalyticsStorage };

/// Consent for one kind of storage.
enum class ConsentStatus { Granted, Denied };

/// One event parameter: a name with a text or a floating-point value.
struct Parameter {
    std::string name;                         ///< at most 40 letters, digits or '_'
    std::variant<std::string, double> value;  ///< text of at most 100 characters, or a number

    /// A text parameter.
    Parameter(std::string parameterName, std::string text)
        : name(std::move(parameterName)), value(std::move(text)) {}
    /// A text parameter from a literal.
    Parameter(std::string parameterName, const char* text)
        : name(std::move(parameterName)), value(std::string(text)) {}
    /// A number parameter.
    Parameter(std::string parameterName, double number)
        : name(std::move(parameterName)), value(number) {}
};

/// The default app as the SDK describes it.
struct App {
    /// The app's name; the default app has the SDK's default name.
    std::string name;
};

/// The SDK's predefined name of the sign-up-method user property.
inline constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";
/// The SDK's predefined name of the level-start event.
inline constexpr std::string_view kEventLevelStart = "level_start";

}  // namespace firebase

/// The SDK's entry point (the real SDK's `FirebaseApp` and `FirebaseAnalytics`).
class Firebase {
public:
    /// Hands an action to the main thread (the engine's main-thread queue).
    using MainThreadPost = std::function<void(std::function<void()>)>;

    /// Implementations are owned through this interface.
    virtual ~Firebase() = default;

    /// Checks, and repairs where it can, what the SDK needs on the device; `continuation` runs
    /// once with the result on a task thread of the SDK.
    virtual void CheckAndFixDependenciesAsync(
        std::function<void(firebase::DependencyStatus)> continuation) = 0;

    /// The same check, continuing on the main thread: the result is handed to `post`.
    void CheckAndFixDependenciesAsyncOnMainThread(
        MainThreadPost post, std::function<void(firebase::DependencyStatus)> continuation) {
        CheckAndFixDependenciesAsync(
            [post = std::move(post),
             continuation = std::move(continuation)](firebase::DependencyStatus status) {
                post([continuation, status] { continuation(status); });
            });
    }

    /// The default app, created on first use.
    virtual firebase::App DefaultInstance() = 0;
    /// Switches sending of events on or off.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    /// Sets the consent for the kinds of storage named in `consent`.
    virtual void SetConsent(
        const std::map<firebase::ConsentType, firebase::ConsentStatus>& consent) = 0;
    /// Sets a user property.
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    /// Logs an event with parameters, kept in the given order.
    virtual void LogEvent(std::string_view name,
                          const std::vector<firebase::Parameter>& parameters) = 0;
    /// Logs an event without parameters.
    void LogEvent(std::string_view name) { LogEvent(name, {}); }
};

}  // namespace lh::sdk
