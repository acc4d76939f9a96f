/*
 * Builds one run of the game and drives it without a window. The constructor prepares the data
 * folder, log, preferences, SDKs and engine, then registers the component types. Start must
 * follow: it reads the build list, loads the first scene and starts analytics. RunHeadless then
 * steps the engine and the simulators' clock by the same fixed frame. Two free functions find the
 * executable and, from its folder, the assets a GameConfig needs.
 */
#include "app/Game.hpp"

#include <charconv>
#include <system_error>
#include <unistd.h>

#include "ads/AdsTypes.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/KitSceneTypes.hpp"
#include "app/PlayAnimation.hpp"
#include "flow/LevelFlowTypes.hpp"
#include "flow/MenuTypes.hpp"
#include "flow/GameLaunch.hpp"
#include "flow/SceneFlowTypes.hpp"
#include "gameplay/LedgeTypes.hpp"
#include "gameplay/LevelPropTypes.hpp"
#include "gameplay/PlayerTypes.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputTypes.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh {

// Must run before a scene is loaded, since scene files name these types. A new component type
// needs its registration added here.
void RegisterAllTypes(Engine& engine) {
    RegisterPhysicsTypes(engine.Registry());
    RegisterRenderTypes(engine);
    RegisterAudioTypes(engine);
    RegisterInputTypes(engine);
    RegisterUiTypes(engine);
    PlayAnimation::Register(engine.Registry());
    RegisterAdsTypes(engine.Registry());
    RegisterKitSceneTypes(engine.Registry());
    RegisterPlayerTypes(engine.Registry());
    RegisterLedgeTypes(engine.Registry());
    RegisterLevelPropTypes(engine.Registry());
    RegisterLevelFlowTypes(engine.Registry());
    RegisterMenuTypes(engine.Registry());
    RegisterSceneFlowTypes(engine.Registry());
}

std::filesystem::path ExecutablePath(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A relative argv0 is resolved against the current folder. If the link cannot be read and
    // argv0 is null, the result is an empty path.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    return exe;
}

std::filesystem::path FindAssetsDir(const std::filesystem::path& executable) {
    namespace fs = std::filesystem;
    // For /opt/game/build/ledgehop the first two candidates are /opt/game/build/assets and
    // /opt/game/assets. Looking for scenes/build.json passes over an unrelated folder that happens
    // to be called assets.
    const fs::path bin = executable.parent_path();
    std::error_code ec;
    // A build folder inside the source tree finds the tree's assets one level up; an installed
    // game finds its data folder beside bin/.
    for (const fs::path& candidate :
         {bin / "assets", bin.parent_path() / "assets", bin / LEDGEHOP_INSTALLED_ASSETS})
        if (fs::exists(candidate / "scenes" / "build.json", ec))
            return candidate.lexically_normal();
    // Returned without a look at the disk; a wrong folder shows up later, when Start loads the
    // build list.
    return fs::path(LEDGEHOP_SOURCE_ASSETS);
}

Game::Game(GameConfig config) : m_config(std::move(config)) {
    std::error_code ec;
    // The folder must exist before the log and the preference store are opened inside it. A
    // failure is logged and construction goes on.
    std::filesystem::create_directories(m_config.dataDir, ec);
    if (ec)
        Log::Error("data directory \"" + m_config.dataDir.string() + "\": " + ec.message());
    Log::OpenFile(m_config.dataDir / "ledgehop.log");
    Log::Debug("assets: " + m_config.assetsDir.string());

    DeviceSettings device;
    device.developmentBuild = m_config.development;
    device.seed = m_config.seed;
    device.internetOverride = m_config.internet;
    device.packageIdentifier = m_config.packageId;
    Engine::Options options;
    options.assetsDir = m_config.assetsDir;
    options.device = std::make_unique<Device>(device);
    options.prefs = SqlitePreferenceStore::Open(m_config.dataDir / "prefs.sqlite3");
    // The SDKs exist before the engine and are attached to it before types are registered, so
    // Start finds both in place.
    m_sdk = std::make_unique<SdkSetup>(m_config.sim, m_config.dataDir, m_config.presenters,
                                       m_config.manualSdkClock);
    m_engine = std::make_unique<Engine>(std::move(options));
    m_sdk->Attach(*m_engine);
    RegisterAllTypes(*m_engine);
}

Game::~Game() {
    // The engine goes first because it may still call the SDKs while it is torn down. The members
    // would be destroyed in this order anyway, but only after this body, when the log file is
    // already closed.
    m_engine.reset();
    m_sdk.reset();
    Log::CloseFile();
}

bool Game::Start(const std::optional<std::string>& scene, std::string& error) {
    if (!SceneLoader::Of(*m_engine).LoadBuildSettings(error)) return false;
    if (m_engine->SceneCountInBuildSettings() == 0) {
        error = "the build list has no scenes";
        return false;
    }
    int index = 0;
    if (scene) {
        const std::string& s = *scene;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
        bool numeric = ec == std::errc() && end == s.data() + s.size();
        // The whole text must be a number to count as an index. "3D" leaves 3 in `index`, hence
        // the reset to -1, which stands for "not found" below. If two scenes share the name, the
        // last one wins.
        if (!numeric) {
            index = -1;
            for (int i = 0; i < m_engine->SceneCountInBuildSettings(); ++i)
                if (m_engine->BuildList()[static_cast<std::size_t>(i)].name == s) index = i;
        }
        // Also catches numeric input outside the list, such as "-1" or an index equal to the scene
        // count.
        if (index < 0 || index >= m_engine->SceneCountInBuildSettings()) {
            error = "no scene \"" + s + "\" in the build list";
            return false;
        }
    }
    if (!m_engine->LoadSceneNow(index)) {
        error = "scene " + std::to_string(index) + " could not be loaded (see the log)";
        return false;
    }
    // Comes after the scene load because it asks whether that scene has already launched the game.
    StartAnalytics();
    return true;
}

void Game::StartAnalytics() {
    // Before the first frame, whatever the first scene: a level's start event must find
    // GameAnalytics started (the SDK ignores the kit's later starts), and the revenue reports
    // need Firebase. The start-up scene's launch step starts Firebase itself; any other first
    // scene leaves that to the host.
    if (sdk::GameAnalytics* analytics = m_engine->Service<sdk::SdkServices>().gameAnalytics)
        analytics->Initialize();
    if (!GameLaunch::HasLaunched()) FirebaseManager::Initialize();
}

long Game::RunHeadless(std::optional<double> seconds, std::optional<long> frames,
                       const std::function<void(long)>& progress, long progressEvery) {
    Engine& e = *m_engine;
    // Real time follows the frames, so a headless run is a pure function of its inputs.
    e.SetRealClock([&e] { return e.time().unscaledTime; });
    // `frames` wins when both are given. The 0.5 rounds to the nearest frame: the float 1/60 is
    // slightly too large, so 10 s divides to just under 600 and plain truncation would give 599.
    long limit = frames ? *frames
                        : static_cast<long>(seconds.value_or(10.0) / kHeadlessFrame + 0.5);
    long run = 0;
    // Quit is tested before each frame, so a request made during a frame still lets that frame
    // finish and be counted.
    while (run < limit && !e.device().QuitRequested()) {
        e.Tick(kHeadlessFrame);
        // The simulators' clock moves after the engine's frame, the same order as in
        // ReplaySession::Step; keep the two alike, or a replay would see SDK answers at other
        // frames.
        m_sdk->AdvanceClock(kHeadlessFrame);
        ++run;
        if (progress && progressEvery > 0 && run % progressEvery == 0) progress(run);
    }
    return run;
}

}  // namespace lh
