#pragma once
// --record FILE and --replay FILE: the input of a session written at exit, and such a file
// played headless with fixed frames, checked against what the recording expects. Kept in this
// header so the app's source list stays as it is.
//
// The recording's "meta" names the run: {"scene": "GamePlay", "level": 0, "seed": 5489,
// "expect": {"scene": "GamePlay", "level": 0, "result": "won"}}. Every key of "expect" must
// equal the run report's value (--report's JSON); an object compares key by key, so
// {"adsShown": {"rewarded": 1}} checks that count alone. "assists" says which jump assists were
// on ({"coyoteTime": false, "jumpBuffer": true}); the replay plays with them, whatever the store
// holds, and a recording without it had both off.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.hpp"
#include "app/Game.hpp"
#include "app/RunReport.hpp"
#include "gameplay/ControlSettings.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputRecorder.hpp"
#include "platform/input/InputReplay.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/Screen.hpp"
#include "platform/sdk/sim/HeadlessFullScreenPresenter.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"

namespace lh {

/// What a recording says about its run.
struct ReplayMeta {
    std::string scene;                ///< build index or name of the first scene
    int level = 0;                    ///< LevelSelected when the first scene loads
    std::uint32_t seed = 5489u;       ///< the device's random seed
    nlohmann::json expect = nlohmann::json::object();  ///< must hold in the final report
    bool coyoteTime = false;          ///< the jump assists the run had on
    bool jumpBuffer = false;

    nlohmann::json ToJson() const {
        return {{"scene", scene},
                {"level", level},
                {"seed", seed},
                {"assists", {{"coyoteTime", coyoteTime}, {"jumpBuffer", jumpBuffer}}},
                {"expect", expect}};
    }
    /// Reads "meta"; false with `error` naming the key at fault.
    static bool FromJson(const nlohmann::json& j, ReplayMeta& out, std::string& error) {
        out = ReplayMeta{};
        if (!j.is_object() || !j.contains("scene") || !j["scene"].is_string() ||
            j["scene"].get<std::string>().empty()) {
            error = "\"meta.scene\" must name the first scene";
            return false;
        }
        out.scene = j["scene"].get<std::string>();
        if (j.contains("level")) {
            if (!j["level"].is_number_integer() || j["level"].get<long>() < 0 ||
                j["level"].get<long>() > 100000) {
                error = "\"meta.level\" must be a level index, 0 or more";
                return false;
            }
            out.level = j["level"].get<int>();
        }
        if (j.contains("seed")) {
            if (!j["seed"].is_number_integer() || j["seed"].get<long long>() < 0 ||
                j["seed"].get<long long>() > 0xFFFFFFFFll) {
                error = "\"meta.seed\" must be a whole number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<std::uint32_t>(j["seed"].get<long long>());
        }
        if (!j.contains("expect") || !j["expect"].is_object() || j["expect"].empty()) {
            error = "\"meta.expect\" must say how the run ends (e.g. {\"result\": \"won\"})";
            return false;
        }
        out.expect = j["expect"];
        return ReadAssists(j, out, error);
    }

private:
    // Files recorded before the assists existed have no "assists": both were off.
    static bool ReadAssists(const nlohmann::json& j, ReplayMeta& out, std::string& error) {
        if (!j.contains("assists")) return true;
        const nlohmann::json& a = j["assists"];
        if (!a.is_object()) {
            error = "\"meta.assists\" must be an object such as {\"coyoteTime\": false, "
                    "\"jumpBuffer\": false}";
            return false;
        }
        for (auto& [name, value] : a.items()) {
            bool* into = name == "coyoteTime" ? &out.coyoteTime
                         : name == "jumpBuffer" ? &out.jumpBuffer
                                                : nullptr;
            if (!into) {
                error = "\"meta.assists." + name + "\" is not an assist (coyoteTime, jumpBuffer)";
                return false;
            }
            if (!value.is_boolean()) {
                error = "\"meta.assists." + name + "\" must be true or false";
                return false;
            }
            *into = value.get<bool>();
        }
        return true;
    }
};

/// One line per key of `expect` that the report does not match; empty when all hold.
inline std::vector<std::string> ExpectationMismatches(const nlohmann::json& expect,
                                                      const nlohmann::json& report,
                                                      const std::string& prefix = "") {
    std::vector<std::string> out;
    for (auto& [key, wanted] : expect.items()) {
        const std::string name = prefix + key;
        if (!report.is_object() || !report.contains(key)) {
            out.push_back(name + ": expected " + wanted.dump() + ", the report has no such key");
            continue;
        }
        const nlohmann::json& got = report[key];
        if (wanted.is_object()) {
            auto inner = ExpectationMismatches(wanted, got, name + ".");
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (got != wanted) {
            out.push_back(name + ": expected " + wanted.dump() + ", got " + got.dump());
        }
    }
    return out;
}

/// Hands each full-screen ad to a presenter set after the simulators exist (the replay's
/// headless presenter runs on their clock). Present comes from the main thread only.
class DeferredFullScreenPresenter final : public sdk::sim::FullScreenPresenter {
public:
    void SetTarget(sdk::sim::FullScreenPresenter* target) {
        std::lock_guard lock(m_mutex);
        m_target = target;
    }
    void Present(const sdk::sim::FullScreenAdRequest& request,
                 std::function<void(sdk::sim::FullScreenOutcome)> closed) override {
        sdk::sim::FullScreenPresenter* target = nullptr;
        {
            std::lock_guard lock(m_mutex);
            target = m_target;
        }
        if (target) {
            target->Present(request, std::move(closed));
        } else {
            Log::Error("replay: a full-screen ad came before its presenter; closed unwatched");
            closed(sdk::sim::FullScreenOutcome{false});
        }
    }

private:
    std::mutex m_mutex;  // guards m_target
    sdk::sim::FullScreenPresenter* m_target = nullptr;
};

/// A fresh folder for a run's data, removed again when the run ends.
class ScratchDataDir {
public:
    ScratchDataDir() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = ".";
        std::string pattern = (base / "ledgehop-run-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~ScratchDataDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// The recorder of a --record session: describes the run at the start and, at exit, writes
/// the input with what the run turned out to be as its expectation.
class SessionRecording {
public:
    SessionRecording(Engine& engine, std::uint32_t seed)
        : m_recorder(engine, nlohmann::json::object(),
                     [] { return std::pair<int, int>(Screen::width(), Screen::height()); }) {
        m_meta.scene = engine.ActiveScene().name;
        m_meta.level = GameManager::Instance().LevelSelected;
        m_meta.seed = seed;
        const ControlSettings& controls = ControlSettings::Of(engine);
        m_meta.coyoteTime = controls.coyoteTime();
        m_meta.jumpBuffer = controls.jumpBuffer();
    }
    /// Writes the file; `report` is the run's summary (RunReport::Build).
    bool Finish(const nlohmann::ordered_json& report, const std::filesystem::path& file,
                std::string& error) {
        m_meta.expect = nlohmann::json::object();
        for (const char* key : {"scene", "level", "result"})
            if (report.contains(key)) m_meta.expect[key] = report[key];
        m_recorder.SetMeta(m_meta.ToJson());
        if (!m_recorder.Save(file, error)) {
            error = "--record: " + error;
            return false;
        }
        return true;
    }

private:
    ReplayMeta m_meta;
    InputRecorder m_recorder;
};

/// How a replay session is set up beyond what its recording says.
struct ReplaySessionOptions {
    std::filesystem::path assetsDir;
    std::optional<std::filesystem::path> dataDir;  ///< unset: a fresh folder, removed after
    bool development = false;
    std::optional<bool> internet;
    std::optional<std::filesystem::path> simFile;
    std::optional<std::uint32_t> seed;  ///< replaces the recording's seed
};

/// One headless run of a recording: the game with its simulators on a clock moved by the
/// frames, the recording fed into its input, and the run report at any point. Tools that
/// search for inputs run their candidates through it, so they see exactly what --replay sees.
class ReplaySession {
public:
    ReplaySession(const InputRecording& recording, const ReplayMeta& meta,
                  ReplaySessionOptions options)
        : m_recording(recording), m_meta(meta), m_options(std::move(options)),
          m_shows(m_deferred) {}
    ~ReplaySession() {
        m_replay.reset();
        m_deferred.SetTarget(nullptr);
        // Nothing the game left waiting on the simulators' clock runs while it goes.
        if (m_game) m_game->sdk().simulators().Scheduler().Shutdown();
        m_game.reset();
    }
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    /// Builds the game and loads the first scene; false with `error` (2 is the exit status).
    bool Start(std::string& error) {
        if (!m_options.dataDir) m_scratch.emplace();
        GameConfig config;
        config.assetsDir = m_options.assetsDir;
        config.dataDir = m_options.dataDir ? *m_options.dataDir : m_scratch->path();
        config.development = m_options.development;
        config.seed = m_options.seed.value_or(m_meta.seed);
        config.internet = m_options.internet;
        if (!SdkSetup::LoadSettings(m_options.simFile, m_options.internet == false, config.sim,
                                    error))
            return false;
        config.manualSdkClock = true;
        config.presenters.sim.fullScreen = &m_shows;
        m_game = std::make_unique<Game>(config);
        Engine& engine = m_game->engine();
        GameManager::Instance().LevelSelected = m_meta.level;
        ControlSettings::Of(engine).UseAssistsForRun(m_meta.coyoteTime, m_meta.jumpBuffer);
        if (!m_game->Start(m_meta.scene, error)) return false;
        auto& sims = m_game->sdk().simulators();
        m_headless = std::make_unique<sdk::sim::HeadlessFullScreenPresenter>(
            sims.Scheduler(), config.sim.headless.watchToEnd);
        m_deferred.SetTarget(m_headless.get());
        m_replay = std::make_unique<InputReplay>(engine, m_recording, [&engine](int w, int h) {
            RenderWorld::Of(engine).SetScreenSize(w, h);
        });
        engine.SetRealClock([&engine] { return engine.time().unscaledTime; });
        return true;
    }
    /// Plays one recorded frame; false once the recording is over or the game quit.
    bool Step() {
        Engine& engine = m_game->engine();
        if (m_replay->Finished() || engine.device().QuitRequested()) return false;
        engine.Tick(m_replay->NextFrameDuration());
        // The frame as the engine played it (clamped to its longest frame): the simulators'
        // clock keeps the game's time, whatever a recording made by other means holds.
        m_game->sdk().AdvanceClock(engine.time().unscaledDeltaTime);
        return true;
    }
    Engine& engine() { return m_game->engine(); }
    /// The game with its SDKs; after a successful Start.
    Game& game() { return *m_game; }
    long frame() const { return m_replay ? m_replay->frame() : 0; }
    /// The run report as --report writes it.
    nlohmann::ordered_json Report() { return RunReport::Build(engine(), frame(), &m_shows); }

private:
    const InputRecording& m_recording;
    ReplayMeta m_meta;
    ReplaySessionOptions m_options;
    // Made before the game and gone after it: the simulators present through them.
    DeferredFullScreenPresenter m_deferred;
    FullScreenShowCounter m_shows;
    std::unique_ptr<sdk::sim::HeadlessFullScreenPresenter> m_headless;
    std::optional<ScratchDataDir> m_scratch;  // removed once the game is gone
    std::unique_ptr<Game> m_game;
    std::unique_ptr<InputReplay> m_replay;
};

/// Plays the recording named by --replay headless and checks its expectation. Returns the
/// exit status: 0 when the expectation holds, 1 when it does not, 2 for a bad file.
inline int RunReplay(const CommandLine& cl, const std::filesystem::path& assetsDir) {
    const std::filesystem::path& file = *cl.replay;
    InputRecording recording;
    ReplayMeta meta;
    std::string error;
    if (!InputRecording::Load(file, recording, error)) {  // the error names the file
        std::fprintf(stderr, "ledgehop: --replay %s\n", error.c_str());
        return 2;
    }
    if (!ReplayMeta::FromJson(recording.meta, meta, error)) {
        std::fprintf(stderr, "ledgehop: --replay \"%s\": %s\n", file.string().c_str(),
                     error.c_str());
        return 2;
    }
    for (const std::string& note : recording.notes) {
        std::fprintf(stderr, "ledgehop: --replay \"%s\": %s\n", file.string().c_str(),
                     note.c_str());
    }
    ReplaySession session(recording, meta,
                          {assetsDir, cl.dataDir, cl.development, cl.internet, cl.simFile, cl.seed});
    if (!session.Start(error)) {
        std::fprintf(stderr, "ledgehop: --replay %s: %s\n", file.string().c_str(), error.c_str());
        return 2;
    }
    while (session.Step()) {
    }
    int status = 0;
    nlohmann::ordered_json report = session.Report();
    if (cl.report && !RunReport::Write(report, *cl.report, error)) {
        std::fprintf(stderr, "ledgehop: %s\n", error.c_str());
        status = 1;
    }
    auto mismatches = ExpectationMismatches(meta.expect, nlohmann::json(report));
    if (mismatches.empty()) {
        std::printf("ledgehop: replay %s holds: %ld frames, %.2f s, scene \"%s\", %s\n",
                    file.string().c_str(), session.frame(), session.engine().time().time,
                    session.engine().ActiveScene().name.c_str(), meta.expect.dump().c_str());
    } else {
        std::printf("ledgehop: replay %s does not hold after %ld frames:\n",
                    file.string().c_str(), session.frame());
        for (auto& line : mismatches) std::printf("  %s\n", line.c_str());
        status = 1;
    }
    return status;
}

}  // namespace lh
