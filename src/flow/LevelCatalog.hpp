#pragma once
// The worlds the levels are grouped in, as the worlds file describes them, held against the
// level list the gameplay scene really has: the menu's pages and the level controller's
// world-complete and ending screens both read it.

#include <filesystem>
#include <string>
#include <vector>

namespace lh {

/// One world: a name and a run of consecutive level indices (0-based).
struct LevelWorld {
    std::string name;
    int first = 0;  ///< index of its first level
    int count = 0;  ///< levels of it that exist; at least 1
};

/// The worlds of the game over `levelCount` levels. Every level of the list belongs to exactly
/// one world, whatever the file says: levels the file leaves out are gathered in a last world,
/// worlds whose levels are not all in the list keep the ones that are.
class LevelCatalog {
public:
    /// The worlds file, inside the assets folder.
    static constexpr const char* kWorldsFile = "levels/worlds.json";
    /// The scene whose level controller holds the level list.
    static constexpr const char* kGameplayScene = "scenes/gameplay.json";
    /// Name of the world that gathers levels no world of the file holds.
    static constexpr const char* kLeftOverWorld = "More levels";

    /// Builds the catalogue from the text of a worlds file; `file` names it in messages. Every
    /// disagreement with `levelCount` or fault of the text is added to `problems`, naming the
    /// file and the world; the catalogue is still whole.
    static LevelCatalog FromText(const std::string& text, const std::string& file, int levelCount,
                                 std::vector<std::string>& problems);
    /// Reads kWorldsFile in `assetsDir`; problems are logged as warnings.
    static LevelCatalog Load(const std::filesystem::path& assetsDir, int levelCount);
    /// The number of entries of the level controller's `Levels` list in `scene` (a path inside
    /// `assetsDir`); -1, logged, when the file cannot be read or holds no such list.
    static int CountLevels(const std::filesystem::path& assetsDir, const std::string& scene);

    const std::vector<LevelWorld>& worlds() const { return m_worlds; }
    /// Index into worlds() of the world holding `level`; -1 for a level outside the catalogue.
    int WorldOf(int level) const;
    /// Whether `level` is the last level of its world.
    bool IsLastOfWorld(int level) const;
    /// The number of levels, as given when built.
    int levelCount() const { return m_levelCount; }

private:
    std::vector<LevelWorld> m_worlds;
    int m_levelCount = 0;
};

}  // namespace lh
