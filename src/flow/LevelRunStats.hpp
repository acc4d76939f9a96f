#pragma once
// What the level controllers of one run did: the level in play, how its last attempt stands,
// and the wins, fails and revives over every gameplay scene of the run. The run summary of the
// app reads it; nothing in the game does.

#include <cstdint>
#include <string_view>

#include "platform/core/Engine.hpp"

namespace lh {

/// Per-engine record kept by Main. Main thread only.
class LevelRunStats final : public EngineService {
public:
    enum class Result { Playing, Won, Failed };

    bool inLevel = false;         ///< a level controller has started in this run
    std::int32_t levelIndex = 0;  ///< level of the latest attempt, from 0
    Result result = Result::Playing;
    int wins = 0;
    int fails = 0;
    int revives = 0;  ///< revivals paid by a rewarded ad

    /// The running engine's record (made on first use).
    static LevelRunStats& Of(Engine& engine) { return engine.Service<LevelRunStats>(); }
    /// "playing", "won" or "failed".
    static std::string_view ResultName(Result result);
};

}  // namespace lh
