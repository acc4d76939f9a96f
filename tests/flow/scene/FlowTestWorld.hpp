#pragma once
// A small engine for the scene-flow helpers: the five scenes of the game by name, each built
// from whatever the test asks for, a memory size the device reads, and stand-ins for Firebase
// and GameAnalytics that the test answers.

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdsTestSupport.hpp"
#include "flow/SceneFlowTypes.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/ui/UiTypes.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh::test {

/// Firebase whose dependency check answers when the test says, from a thread of its own.
class AnsweredFirebase final : public sdk::Firebase {
public:
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)> continuation) override {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(continuation));
        ++checks;
    }
    /// Answers every waiting check with `status` on another thread, as the SDK does.
    void Answer(sdk::firebase::DependencyStatus status) {
        std::vector<std::function<void(sdk::firebase::DependencyStatus)>> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        std::thread([&] {
            for (auto& c : pending) c(status);
        }).join();
    }
    sdk::firebase::App DefaultInstance() override {
        calls.push_back("DefaultInstance");
        return {"default"};
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        calls.push_back(std::string("Collection ") + (enabled ? "on" : "off"));
    }
    void SetConsent(
        const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&) override {
        calls.push_back("SetConsent");
    }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        calls.push_back("UserProperty " + std::string(name) + "=" + std::string(value));
    }
    void LogEvent(std::string_view name, const std::vector<sdk::firebase::Parameter>&) override {
        calls.push_back("Event " + std::string(name));
    }

    int checks = 0;
    std::vector<std::string> calls;  ///< every call but the check, in order

private:
    std::mutex m_mutex;
    std::vector<std::function<void(sdk::firebase::DependencyStatus)>> m_pending;
};

/// GameAnalytics whose remote configuration becomes ready on a chosen read and then answers
/// a chosen value (or throws).
class RemoteConfigGameAnalytics final : public QuietGameAnalytics {
public:
    void Initialize() override { ++initializeCalls; }
    void RemoteConfigsUpdated() override { updateTimes.push_back(Engine::Current().time().time); }
    bool IsRemoteConfigsReady() const override {
        return readyFromUpdate > 0 && static_cast<int>(updateTimes.size()) >= readyFromUpdate;
    }
    std::string GetRemoteConfigsValueAsString(std::string_view key,
                                              std::string_view defaultValue) const override {
        if (throwOnRead) throw std::runtime_error("config broken");
        EXPECT_EQ(key, "Menu");
        return value ? *value : std::string(defaultValue);
    }

    int initializeCalls = 0;
    std::vector<double> updateTimes;   ///< game time of every RemoteConfigsUpdated
    int readyFromUpdate = 1;           ///< ready from this update on; 0: never
    std::optional<std::string> value;  ///< empty: the caller's default
    bool throwOnRead = false;
};

/// The game's scene names in build order.
inline const std::vector<std::string> kSceneNames = {"Startup", "0.Main Menu", "GamePlay",
                                                     "LevelSelection", "Loading"};

class FlowWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit FlowWorld(int memoryMB = 4096) {
        SetMemory(memoryMB);
        Engine::Options options;
        DeviceSettings device;
        device.meminfoPath = m_dir.Path() / "meminfo";
        options.device = std::make_unique<Device>(device);
        engine = std::make_unique<Engine>(std::move(options));
        RegisterUiTypes(*engine);
        RegisterSceneFlowTypes(engine->Registry());
        std::vector<SceneEntry> scenes;
        for (const std::string& name : kSceneNames)
            scenes.push_back({name, [this, name](Engine& e) {
                                  if (auto it = builders.find(name); it != builders.end())
                                      it->second(e);
                                  return std::string();
                              }});
        engine->SetBuildList(std::move(scenes));
        auto& sdks = engine->Service<sdk::SdkServices>();
        sdks.firebase = &firebase;
        sdks.gameAnalytics = &analytics;
    }
    ~FlowWorld() { engine.reset(); }

    void SetMemory(int megabytes) {
        std::ofstream(m_dir.Path() / "meminfo") << "MemTotal: " << megabytes * 1024 << " kB\n";
    }
    /// Frames for `seconds` of game time at time scale 1.
    void Run(float seconds) { engine->Run(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
    const std::string& Scene() const { return engine->ActiveScene().name; }

    /// What each scene holds when it loads, by name.
    std::map<std::string, std::function<void(Engine&)>> builders;
    AnsweredFirebase firebase;
    RemoteConfigGameAnalytics analytics;
    std::unique_ptr<Engine> engine;

private:
    TempDir m_dir;
};

}  // namespace lh::test
