/*
 * Imitates Firebase's dependency check and Analytics calls, recording what is accepted as JSON
 * lines through Core::Write. Events are dropped until the check's answer has arrived as Available
 * on a simulator thread, so CheckAndFixDependenciesAsync has to come before the first LogEvent;
 * consent, user properties and the collection switch are recorded without it. The posted answer
 * shares ownership of Core, and Core's gate keeps it from running once the destructor has
 * returned.
 */
#include "platform/sdk/sim/FirebaseSim.hpp"

#include <atomic>
#include <cctype>
#include <cmath>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"
#include "platform/sdk/sim/JsonlWriter.hpp"

namespace lh::sdk::sim {

namespace {

// Firebase Analytics' limits.
constexpr std::size_t kMaxEventNameLength = 40;
constexpr std::size_t kMaxParameterNameLength = 40;
constexpr std::size_t kMaxParameters = 25;
constexpr std::size_t kMaxTextValueLength = 100;
constexpr std::size_t kMaxUserPropertyNameLength = 24;
constexpr std::size_t kMaxUserPropertyValueLength = 36;

// Why `name` is not a valid Firebase name, or empty when it is.
std::string NameProblem(std::string_view name, std::size_t maxLength) {
    if (name.empty()) return "is empty";
    if (name.size() > maxLength)
        return "is longer than " + std::to_string(maxLength) + " characters";
    // The empty name has to be ruled out before name[0] is read. The cast is needed because
    // isalpha is undefined for negative char values, which bytes outside ASCII can have.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return "does not start with a letter";
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return "holds a character other than letters, digits and '_'";
    }
    // The underscore belongs to the prefix and case counts: "ga_score" is refused, while "gascore"
    // and "GA_score" pass.
    for (std::string_view reserved : {"firebase_", "google_", "ga_"}) {
        if (name.starts_with(reserved))
            return "starts with the reserved prefix " + std::string(reserved);
    }
    return {};
}

}  // namespace

struct FirebaseSim::Core {
    Core(const FirebaseSimSettings& s, const std::filesystem::path& dir, SimScheduler& sch)
        : settings(s),
          writer(dir / kRecordsFile),
          scheduler(sch),
          collectionEnabled(s.collectionEnabled) {}

    const FirebaseSimSettings settings;
    JsonlWriter writer;  // thread-safe on its own
    SimScheduler& scheduler;
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
    // Atomics: set by the continuation on a simulator thread or by the kit, read by every event.
    std::atomic<bool> dependenciesAvailable{false};
    std::atomic<bool> collectionEnabled;

    void Write(const std::string& type, nlohmann::ordered_json fields) {
        nlohmann::ordered_json record;
        record["time"] = UtcTimestamp();
        // Seconds on the SDK clock: the game's clock in headless runs, where wall time races.
        record["clock"] = scheduler.Now();
        record["type"] = type;
        // The ordered type keeps time, clock and type in front and the fields in the order given.
        // A field named like one of those three would overwrite it.
        for (auto& [key, value] : fields.items()) record[key] = value;
        writer.Append(record);
    }
};

FirebaseSim::FirebaseSim(const FirebaseSimSettings& settings, std::filesystem::path dataDir,
                         SimScheduler& scheduler)
    : m_core(std::make_shared<Core>(settings, dataDir, scheduler)) {}

// Waits for a continuation still running on another thread; an answer that comes due later finds
// the gate closed and does nothing.
FirebaseSim::~FirebaseSim() { m_core->gate->Close(); }

void FirebaseSim::CheckAndFixDependenciesAsync(
    std::function<void(firebase::DependencyStatus)> continuation) {
    auto core = m_core;
    const auto status = core->settings.dependencyStatus;
    core->scheduler.Post(
        core->settings.dependencyLatency,
        CallbackGate::Guard(core->gate,
                            [core, status, continuation = std::move(continuation)] {
                                // Set before the continuation runs, so that events logged inside
                                // it are accepted already. The status comes from constant
                                // settings, so with any other status no later check can open the
                                // way for events.
                                core->dependenciesAvailable =
                                    status == firebase::DependencyStatus::Available;
                                if (continuation) continuation(status);
                            }),
        "Firebase dependency check: " + std::string(firebase::DependencyStatusName(status)));
}

firebase::App FirebaseSim::DefaultInstance() { return firebase::App{kDefaultAppName}; }

void FirebaseSim::SetAnalyticsCollectionEnabled(bool enabled) {
    m_core->collectionEnabled = enabled;
    m_core->Write("collection", {{"enabled", enabled}});
}

void FirebaseSim::SetConsent(
    const std::map<firebase::ConsentType, firebase::ConsentStatus>& consent) {
    nlohmann::ordered_json fields;
    for (const auto& [type, status] : consent) {
        // Whatever is not AdStorage is written as analytics_storage, so a further consent type
        // would need a name of its own here, or it would overwrite that entry.
        fields[type == firebase::ConsentType::AdStorage ? "ad_storage" : "analytics_storage"] =
            status == firebase::ConsentStatus::Granted ? "granted" : "denied";
    }
    // An empty map leaves the fields null, which iterates as empty, so the record then holds only
    // time, clock and type.
    m_core->Write("consent", std::move(fields));
}

void FirebaseSim::SetUserProperty(std::string_view name, std::string_view value) {
    if (const std::string problem = NameProblem(name, kMaxUserPropertyNameLength);
        !problem.empty()) {
        Log::Warning("Firebase: user property \"" + std::string(name) + "\" refused: its name " +
                     problem);
        return;
    }
    if (value.size() > kMaxUserPropertyValueLength) {
        Log::Warning("Firebase: user property \"" + std::string(name) +
                     "\" refused: its value is longer than " +
                     std::to_string(kMaxUserPropertyValueLength) + " characters");
        return;
    }
    m_core->Write("user_property", {{"name", std::string(name)}, {"value", std::string(value)}});
}

// A bad name, a missing Available answer, switched-off collection or too many parameters stop the
// whole event. After that each parameter is judged alone: a bad one is left out and the event is
// still written.
void FirebaseSim::LogEvent(std::string_view name,
                           const std::vector<firebase::Parameter>& parameters) {
    const std::string event(name);
    if (const std::string problem = NameProblem(name, kMaxEventNameLength); !problem.empty()) {
        Log::Warning("Firebase: event \"" + event + "\" refused: its name " + problem);
        return;
    }
    if (!m_core->dependenciesAvailable) {
        Log::Warning("Firebase: event \"" + event +
                     "\" dropped: the dependency check has not reported Available");
        return;
    }
    if (!m_core->collectionEnabled) {
        Log::Debug("Firebase: event \"" + event + "\" not sent: analytics collection is off");
        return;
    }
    // Counts the parameters as passed in, before bad ones are dropped: 26 with one invalid name
    // still refuse the event.
    if (parameters.size() > kMaxParameters) {
        Log::Warning("Firebase: event \"" + event + "\" refused: more than " +
                     std::to_string(kMaxParameters) + " parameters");
        return;
    }
    // Made an object explicitly so that an event without parameters records {} and not null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& parameter : parameters) {
        const std::string where =
            "Firebase: parameter \"" + parameter.name + "\" of event \"" + event + "\"";
        if (const std::string problem = NameProblem(parameter.name, kMaxParameterNameLength);
            !problem.empty()) {
            Log::Warning(where + " dropped: its name " + problem);
            continue;
        }
        // The first accepted value wins. A dropped parameter does not take the name: after "score"
        // with NaN, a second "score" of 5 is recorded.
        if (params.contains(parameter.name)) {
            Log::Warning(where + " dropped: the event has a parameter of that name already");
            continue;
        }
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            if (text->size() > kMaxTextValueLength) {
                Log::Warning(where + " dropped: its value is longer than " +
                             std::to_string(kMaxTextValueLength) + " characters");
                continue;
            }
            params[parameter.name] = *text;
        } else {
            const double number = std::get<double>(parameter.value);
            // JSON has no notation for NaN or infinity; the library would write null in their
            // place.
            if (!std::isfinite(number)) {
                Log::Warning(where + " dropped: its value is not a finite number");
                continue;
            }
            params[parameter.name] = number;
        }
    }
    m_core->Write("event", {{"name", event}, {"params", std::move(params)}});
}

bool FirebaseSim::CollectionEnabled() const { return m_core->collectionEnabled; }

}  // namespace lh::sdk::sim
