// Headless frames of the gameplay scene with the character running right and jumping whenever
// it lands (the jump button held), as a replay or a test plays a level.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/Game.hpp"
#include "app/ReplayRun.hpp"
#include "flow/LevelRunStats.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// The gameplay scene of level `level`, its character told to run and jump.
class LevelInPlay {
public:
    explicit LevelInPlay(int level) {
        Log::SetConsole(false);
        GameConfig config;
        config.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = m_data.path();
        config.manualSdkClock = true;
        m_game = std::make_unique<Game>(config);
        m_level = level;
        Restart();
    }
    ~LevelInPlay() { m_game->sdk().simulators().Manual()->Shutdown(); }

    /// Loads the level again with the run and jump buttons held.
    void Restart() {
        Engine& e = m_game->engine();
        GameManager::Instance().LevelSelected = m_level;
        std::string error;
        if (!m_game->Start("GamePlay", error)) throw std::runtime_error(error);
        e.SetRealClock([&e] { return e.time().unscaledTime; });
        InputState& in = InputState::Of(e);
        e.Tick(kFrame);
        in.ActionPress(InputState::kActionRight);
        in.ActionPress(InputState::kActionJump);
        m_frames = 0;
    }
    /// One frame; the SDK clock moves with it.
    void Frame() {
        m_game->engine().Tick(kFrame);
        m_game->sdk().AdvanceClock(kFrame);
        ++m_frames;
    }
    /// The attempt ended or ran long enough that the character is past the level.
    bool Over() const {
        const auto* stats = m_game->engine().FindService<LevelRunStats>();
        return (stats && stats->result != LevelRunStats::Result::Playing) || m_frames > 3600;
    }

private:
    ScratchDataDir m_data;
    std::unique_ptr<Game> m_game;
    int m_level = 0;
    long m_frames = 0;
};

void BM_LevelFrame(benchmark::State& state) {
    LevelInPlay level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        level.Frame();
        if (level.Over()) {
            state.PauseTiming();
            level.Restart();
            state.ResumeTiming();
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
// Levels 1 to 3 and the longest, level 24.
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(23)->Unit(benchmark::kMicrosecond);

// The gameplay scene's load with every level root in it, the selected level's map built
// (goal: under 150 ms).
void BM_SceneLoad(benchmark::State& state) {
    LevelInPlay level(static_cast<int>(state.range(0)));
    for (auto _ : state) level.Restart();
}
BENCHMARK(BM_SceneLoad)->Arg(0)->Arg(23)->Unit(benchmark::kMillisecond);

// A minute of play: 3600 frames from the level's start (goal: under 0.4 s).
void BM_MinuteOfPlay(benchmark::State& state) {
    LevelInPlay level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < 3600; ++i) {
            level.Frame();
            if (level.Over()) {
                state.PauseTiming();
                level.Restart();
                state.ResumeTiming();
            }
        }
    }
}
BENCHMARK(BM_MinuteOfPlay)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lh
BENCHMARK_MAIN();
