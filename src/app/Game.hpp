#pragma once
// One run of the game: the engine with its data directory, log, preferences, registered types
// and scenes, and the headless loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/SdkSetup.hpp"
#include "platform/core/Engine.hpp"

namespace lh {

struct GameConfig {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    bool development = false;
    std::uint32_t seed = 5489u;
    std::optional<bool> internet;
    std::string packageId = "com.ledgehop.game";
    sdk::sim::SimSettings sim;  ///< the SDK simulators' settings (--sim, --offline)
    SdkPresenters presenters;   ///< what a window shows ads, forms and toasts with
    /// Headless runs and replays: the simulators' clock moves with the frames (RunHeadless moves
    /// it), so a run is a pure function of its inputs.
    bool manualSdkClock = false;
};

/// Registers every component type the scene files may name.
void RegisterAllTypes(Engine& engine);

/// The running program's file (`argv0` when /proc cannot tell).
std::filesystem::path ExecutablePath(const char* argv0);
/// The assets folder of the program at `executable` when no --assets names one: `assets/`
/// beside it or one folder up (a build folder or the source tree), or the installed layout's
/// (`share/ledgehop/assets` beside `bin/`), else the source tree it was built from.
std::filesystem::path FindAssetsDir(const std::filesystem::path& executable);

class Game {
public:
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;  // seconds

    explicit Game(GameConfig config);
    ~Game();

    /// Loads the build list and the first scene (by index or name; default 0). False with
    /// `error` when the assets or the scene cannot be loaded.
    bool Start(const std::optional<std::string>& scene, std::string& error);
    /// Runs fixed frames at full speed until `seconds` of game frames or `frames` frames ran
    /// (default 10 s), or the game asked to quit. Returns the number of frames run. `progress`,
    /// when given, hears the frame count after every `progressEvery` frames.
    long RunHeadless(std::optional<double> seconds, std::optional<long> frames,
                     const std::function<void(long)>& progress = {}, long progressEvery = 0);

    Engine& engine() { return *m_engine; }
    SdkSetup& sdk() { return *m_sdk; }
    const GameConfig& config() const { return m_config; }

private:
    // GameAnalytics and, unless the first scene launches it, Firebase, before the first frame.
    void StartAnalytics();

    GameConfig m_config;
    std::unique_ptr<SdkSetup> m_sdk;  // outlives the engine: nothing calls a gone SDK
    std::unique_ptr<Engine> m_engine;
};

}  // namespace lh
