#pragma once
// The consent flow in one engine: the consent simulator on a manual clock whose callbacks run
// on a thread of their own each frame (as the real SDK answers), a consent form that the test
// answers by hand, the main-thread queue, the Android emulation for the kit's logger lines and
// a recording Firebase.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsTestSupport.hpp"
#include "ads/AdsTypes.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Engine.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/java/JavaRuntime.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"
#include "platform/sdk/sim/UmpSim.hpp"

namespace lh::test {

/// The consent form as a user sees it: it stays up until the test answers it.
class HeldConsentForm final : public sdk::sim::ConsentFormPresenter {
public:
    void Present(std::function<void(sdk::sim::ConsentFormAnswer)> answered) override {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(answered));
        m_presentThreads.push_back(std::this_thread::get_id());
    }
    /// Forms shown so far.
    int Presented() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_presentThreads.size());
    }
    /// The thread that showed the most recent form.
    std::thread::id LastPresentThread() const {
        std::lock_guard lock(m_mutex);
        return m_presentThreads.empty() ? std::thread::id() : m_presentThreads.back();
    }
    /// A form is up and not yet answered.
    bool Showing() const {
        std::lock_guard lock(m_mutex);
        return !m_waiting.empty();
    }
    /// The user answers the oldest form that is up.
    void Answer(sdk::sim::ConsentFormAnswer answer) {
        std::function<void(sdk::sim::ConsentFormAnswer)> answered;
        {
            std::lock_guard lock(m_mutex);
            ASSERT_FALSE(m_waiting.empty()) << "no consent form is up";
            answered = std::move(m_waiting.front());
            m_waiting.erase(m_waiting.begin());
        }
        answered(answer);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void(sdk::sim::ConsentFormAnswer)>> m_waiting;
    std::vector<std::thread::id> m_presentThreads;
};

/// Firebase that keeps what it was told; its dependency checks wait for the test's answer,
/// which runs the continuation on a task thread of its own. Thread-safe.
class RecordingFirebase final : public sdk::Firebase {
public:
    using Consent = std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>;

    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)> continuation) override {
        std::lock_guard lock(m_mutex);
        m_checks.push_back(std::move(continuation));
    }
    sdk::firebase::App DefaultInstance() override { return {"__FIRAPP_DEFAULT"}; }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        std::lock_guard lock(m_mutex);
        m_collection.push_back(enabled);
    }
    void SetConsent(const Consent& consent) override {
        std::lock_guard lock(m_mutex);
        m_consents.push_back(consent);
    }
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name, const std::vector<sdk::firebase::Parameter>&) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(name);
    }

    /// Answers the dependency check number `index` (0 = the first asked) on a task thread.
    void AnswerCheck(std::size_t index, sdk::firebase::DependencyStatus status) {
        std::function<void(sdk::firebase::DependencyStatus)> continuation;
        {
            std::lock_guard lock(m_mutex);
            ASSERT_LT(index, m_checks.size()) << "no such dependency check";
            continuation = m_checks[index];
        }
        std::thread([&] { continuation(status); }).join();
    }
    std::size_t Checks() const {
        std::lock_guard lock(m_mutex);
        return m_checks.size();
    }
    std::vector<bool> CollectionCalls() const {
        std::lock_guard lock(m_mutex);
        return m_collection;
    }
    std::vector<Consent> Consents() const {
        std::lock_guard lock(m_mutex);
        return m_consents;
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void(sdk::firebase::DependencyStatus)>> m_checks;
    std::vector<bool> m_collection;
    std::vector<Consent> m_consents;
    std::vector<std::string> m_events;
};

/// The consent flow in one engine. Destroyed in reverse: the engine before the simulator, the
/// simulator before the Java emulation.
class ConsentWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// `tune` sets up the consent service (by default a European user with a form);
    /// `storedStatus` is what an earlier run stored ("Obtained" ...), empty for nothing.
    explicit ConsentWorld(std::function<void(sdk::sim::ConsentSimSettings&)> tune = {},
                          const std::string& storedStatus = {}) {
        if (!storedStatus.empty()) {
            std::ofstream state(m_dir.Path() / sdk::sim::UmpSim::kStateFile);
            state << "{\"status\":\"" << storedStatus << "\"}\n";
        }
        m_java = std::make_shared<java::AndroidEmulation>(m_dir.Path(), m_toasts, m_wifi);
        m_previousJava = java::JavaRuntime::Install(m_java);

        sdk::sim::ConsentSimSettings settings;
        if (tune) tune(settings);
        ump = std::make_unique<sdk::sim::UmpSim>(settings, false, m_dir.Path(), scheduler, form);

        engine = std::make_unique<Engine>();
        engine->NewScene("Consent");
        RegisterAdsTypes(engine->Registry());
        auto& services = engine->Service<sdk::SdkServices>();
        services.ump = ump.get();
        services.firebase = &firebase;
        ThreadDispatcher::Initialize();
        mainThread = std::this_thread::get_id();
    }

    ~ConsentWorld() {
        engine.reset();
        ump.reset();
        java::JavaRuntime::Install(m_previousJava);
    }

    ConsentWorld(const ConsentWorld&) = delete;
    ConsentWorld& operator=(const ConsentWorld&) = delete;

    /// One engine frame, then the consent service's clock moves by as much, its due answers
    /// released on a thread of their own.
    void Frame() {
        engine->Tick(kFrame);
        std::thread([this] { scheduler.RunFor(kFrame); }).join();
    }
    /// Frames for `seconds`.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) Frame();
    }
    /// Frames until `done` holds, at most `seconds`; whether it held.
    bool RunUntil(const std::function<bool()>& done, float seconds = 5.0f) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    /// The messages of the kit's logger, oldest first.
    std::vector<std::string> KitLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_dir.Path() / java::AndroidEmulation::kKitLogFile);
        for (std::string line; std::getline(in, line);) {
            const std::size_t end = line.find("] ");
            lines.push_back(end == std::string::npos ? line : line.substr(end + 2));
        }
        return lines;
    }

    /// Waiting consent-service answers whose description contains `fragment`.
    int PendingAnswers(const std::string& fragment) const {
        int n = 0;
        for (const auto& p : scheduler.PendingCallbacks())
            if (p.description.find(fragment) != std::string::npos) ++n;
        return n;
    }

private:
    TempDir m_dir;
    java::HeadlessToastPresenter m_toasts;
    java::HeadlessWifiPickerPresenter m_wifi;
    std::shared_ptr<java::AndroidEmulation> m_java;
    std::shared_ptr<java::JavaRuntime> m_previousJava;

public:
    sdk::sim::ManualScheduler scheduler;
    HeldConsentForm form;
    RecordingFirebase firebase;
    std::unique_ptr<sdk::sim::UmpSim> ump;
    std::unique_ptr<Engine> engine;
    std::thread::id mainThread;
};

/// What a consent request's completion reported; written on the thread it ran on.
class Completions {
public:
    struct Call {
        sdk::ump::ConsentStatus status;
        std::string message;
        bool fetchingDuringCallback;  ///< IsFetching as the caller's callback saw it
    };

    /// A completion for GatherConsent that records each call; `state` is ConsentManager's.
    template <class State>
    std::function<void(sdk::ump::ConsentStatus, std::string)> Recorder(
        std::shared_ptr<State> state) {
        return [this, state](sdk::ump::ConsentStatus status, std::string message) {
            std::lock_guard lock(m_mutex);
            m_calls.push_back({status, std::move(message), state->IsFetching.load()});
        };
    }
    std::vector<Call> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

}  // namespace lh::test
