#pragma once
// The one plain object that carries the player's choices and the checkpoint across scene loads.

#include <cstdint>

#include "platform/core/Math.hpp"

namespace lh {

/// Shared game state of a run. Created on first use of Instance, never destroyed or replaced
/// while its engine runs; only the main thread touches it.
class GameManager {
public:
    /// The single instance; the first call creates it with every field zero or false.
    static GameManager& Instance();

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    bool ForPause = false;         ///< settings panel open during play: character and camera hold
    std::int32_t loading = 0;      ///< build index the loading screen opens next
    std::int32_t LevelSelected = 0;  ///< level to play, from 0
    std::int32_t HandSelected = 0;   ///< hand the character wears, from 0
    Vector3 CheckpointPos;         ///< last checkpoint reached; meaningful while HasCheckpoint
    bool HasCheckpoint = false;

private:
    GameManager() = default;
    friend struct GameManagerSlot;
};

}  // namespace lh
