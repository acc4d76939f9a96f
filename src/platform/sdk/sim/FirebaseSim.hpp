#pragma once
// Firebase Analytics on the desktop: the dependency check answers on a simulator thread, and
// every event it accepts is appended to analytics/firebase.jsonl in the data directory, with
// the user property, consent and collection changes beside them.

#include <filesystem>
#include <memory>

#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

namespace lh::sdk::sim {

/// Simulated Firebase. Thread-safe; no continuation runs after destruction. Like the real SDK
/// it refuses, with a warning in the log, events and properties whose names or values break
/// Firebase's rules, and events logged before the dependency check reported Available.
class FirebaseSim final : public Firebase {
public:
    /// The records file, relative to the data directory.
    static constexpr const char* kRecordsFile = "analytics/firebase.jsonl";
    /// The name of the default app.
    static constexpr const char* kDefaultAppName = "__FIRAPP_DEFAULT";

    /// Records into `dataDir`/kRecordsFile.
    FirebaseSim(const FirebaseSimSettings& settings, std::filesystem::path dataDir,
                SimScheduler& scheduler);
    /// No continuation runs once this returns; not copyable.
    ~FirebaseSim() override;
    FirebaseSim(const FirebaseSim&) = delete;
    FirebaseSim& operator=(const FirebaseSim&) = delete;

    /// Answers the settings' status after their latency, on a simulator thread.
    void CheckAndFixDependenciesAsync(
        std::function<void(firebase::DependencyStatus)> continuation) override;
    /// The app named kDefaultAppName.
    firebase::App DefaultInstance() override;
    /// Collection, consent and the user property: each change is a record of its own.
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetConsent(
        const std::map<firebase::ConsentType, firebase::ConsentStatus>& consent) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    /// One "event" record with the parameters in their order, if the event passes the rules.
    void LogEvent(std::string_view name,
                  const std::vector<firebase::Parameter>& parameters) override;
    using Firebase::LogEvent;

    /// True while collection is on.
    bool CollectionEnabled() const;

    /// The state that outlives calls (for the continuations in the source).
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
