#pragma once
// A scratch copy of the assets folder whose first level is level 1 laid `times` times side by
// side along x, so the scale benchmarks load and play a long level through the game's own
// loaders (paths stay inside an assets folder).

#include <filesystem>
#include <memory>

#include "app/Game.hpp"

namespace lh::bench {

/// The scratch assets folder; removed with the object.
class RepeatedLevel {
public:
    /// Copies `assets` and writes levels/level1.tmj as the original repeated `times` times:
    /// tile rows are concatenated and every map object is copied with its x shifted by the
    /// map's width. The door that ends the level is kept in the last copy only, so a run can
    /// cross the whole map. Throws std::runtime_error when the copy cannot be made.
    RepeatedLevel(const std::filesystem::path& assets, int times);
    ~RepeatedLevel();
    RepeatedLevel(const RepeatedLevel&) = delete;
    RepeatedLevel& operator=(const RepeatedLevel&) = delete;

    const std::filesystem::path& assetsDir() const { return m_dir; }
    /// Tiles and map objects of the written level.
    long tiles() const { return m_tiles; }
    long objects() const { return m_objects; }

    /// A game on this folder, its data in `dataDir`; nothing loaded yet.
    std::unique_ptr<Game> NewGame(const std::filesystem::path& dataDir,
                                  bool manualSdkClock = true) const;
    /// Loads the gameplay scene with level 1 selected. Throws std::runtime_error with the
    /// loader's message when the scene does not load.
    static void StartGameplay(Game& game);
    /// NewGame, then StartGameplay.
    std::unique_ptr<Game> StartGame(const std::filesystem::path& dataDir,
                                    bool manualSdkClock = true) const;

private:
    std::filesystem::path m_dir;
    long m_tiles = 0, m_objects = 0;
};

/// The source tree's assets folder.
std::filesystem::path SourceAssets();

}  // namespace lh::bench
