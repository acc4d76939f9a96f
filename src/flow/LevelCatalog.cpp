/*
 * Groups a run of levels into named worlds by holding a small JSON file against the number of
 * levels that exist. Load reads the text and passes it to FromText, which walks the entries in
 * order, keeps those that continue the run, trims a world that reaches past the end and gathers
 * the rest in a closing world. Faults become messages and do not stop the build. CountLevels takes
 * the level count from a scene file, while WorldOf and IsLastOfWorld search the finished ranges.
 */
#include "flow/LevelCatalog.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPath.hpp"
#include "platform/core/Log.hpp"

namespace lh {

namespace {

using nlohmann::json;

constexpr const char* kWholeFileWorld = "Levels";    // when the file gives no world at all
constexpr std::size_t kMaxFileBytes = 1024 * 1024;  // a worlds file is a few hundred bytes

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// "world 2 ("Snow and Ice")": how messages name an entry of the file, 1-based as it reads.
std::string WorldLabel(std::size_t index, const json& entry) {
    std::string label = "world " + std::to_string(index + 1);
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
        label += " (" + Quoted(entry["name"].get<std::string>()) + ")";
    return label;
}

// The whole number at `key` of an entry, from 1 to a million; 0 for anything else.
int PositiveInt(const json& entry, const char* key) {
    // The type is checked before get(), so a missing key, 2.5 or "4" yields 0 instead of an
    // exception.
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_number_integer()) return 0;
    const auto value = entry[key].get<long long>();
    // The upper bound keeps the cast to int exact; callers treat 0 as a missing number.
    return value < 1 || value > 1'000'000 ? 0 : static_cast<int>(value);
}

// Takes a 0-based first level and prints 1-based numbers: (5, 7) gives "levels 6 to 12", (0, 1)
// gives "level 1".
std::string LevelRange(int first, int count) {
    return count == 1 ? "level " + std::to_string(first + 1)
                      : "levels " + std::to_string(first + 1) + " to " +
                            std::to_string(first + count);
}

// The `Levels` list of a `Main` component among `objects` and their children.
const json* FindLevelsList(const json& objects, int depth = 0) {
    // The depth limit stops the recursion on an extremely nested scene; a `children` value that is
    // not a list also ends here.
    if (!objects.is_array() || depth > 100) return nullptr;
    for (const json& object : objects) {
        if (!object.is_object()) continue;
        // An object's own components are searched before its children, so the first match in
        // depth-first order wins.
        if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
            for (const json& c : *comps)
                if (c.is_object() && c.value("type", "") == "Main" && c.contains("fields") &&
                    c["fields"].is_object() && c["fields"].contains("Levels"))
                    return &c["fields"]["Levels"];
        if (auto children = object.find("children"); children != object.end())
            if (const json* found = FindLevelsList(*children, depth + 1)) return found;
    }
    return nullptr;
}

}  // namespace

LevelCatalog LevelCatalog::FromText(const std::string& text, const std::string& file,
                                    int levelCount, std::vector<std::string>& problems) {
    LevelCatalog catalog;
    catalog.m_levelCount = std::max(levelCount, 0);
    // With exceptions turned off, bad text gives a discarded value, which is tested below.
    const json doc = json::parse(text, nullptr, false);
    // Stays null when the document is unusable: the loop is then skipped and the left-over message
    // is not added to the one already given. It points into `doc`, so it must not outlive it.
    const json* entries = nullptr;
    if (doc.is_discarded())
        problems.push_back(file + ": not valid JSON; every level is shown in one world");
    else if (!doc.is_object() || !doc.contains("worlds") || !doc["worlds"].is_array())
        problems.push_back(file + ": expected {\"worlds\": [...]}; every level is shown in one world");
    else
        entries = &doc["worlds"];

    int next = 0;  // the first level no world holds yet: worlds must follow one another
    for (std::size_t i = 0; entries && i < entries->size(); ++i) {
        const json& entry = (*entries)[i];
        const std::string label = file + ": " + WorldLabel(i, entry);
        const bool named = entry.is_object() && entry.contains("name") &&
                           entry["name"].is_string() && !entry["name"].get<std::string>().empty();
        const int first = PositiveInt(entry, "first");
        const int count = PositiveInt(entry, "count");
        if (!named || first == 0 || count == 0) {
            problems.push_back(label + ": needs a \"name\" and whole numbers \"first\" and "
                               "\"count\" of at least 1; the world is left out");
            continue;
        }
        // A world that is left out does not move `next`, so later worlds fail here too unless one
        // starts at that same level. With 12 levels, a good world 1 to 5, a broken one and then
        // one starting at 11, levels 6 to 12 all become left-overs.
        if (first - 1 != next) {
            problems.push_back(label + ": starts at level " + std::to_string(first) +
                               ", but the world before it ends at level " +
                               std::to_string(next) + "; the world is left out");
            continue;
        }
        // With 12 levels, `next` at 10 and a count of 5, `have` is 2. It is zero or negative once
        // earlier worlds have used up the list.
        const int have = std::min(count, catalog.m_levelCount - next);
        if (have <= 0) {
            problems.push_back(label + ": none of its " + LevelRange(next, count) +
                               " is in the level list (" + std::to_string(catalog.m_levelCount) +
                               " levels); the world is not shown");
            // The full count is added even for a world not shown, so the next entry is still
            // checked against the file's own numbering.
            next += count;
            continue;
        }
        if (have < count)
            problems.push_back(label + ": only " + std::to_string(have) + " of its " +
                               std::to_string(count) + " levels are in the level list (" +
                               std::to_string(catalog.m_levelCount) + " levels)");
        catalog.m_worlds.push_back({entry["name"].get<std::string>(), next, have});
        next += count;
    }
    // Closes the gap up to the end of the list, so the worlds together cover every level without
    // overlap. With no levels at all, no world is added.
    if (next < catalog.m_levelCount) {
        const char* name = catalog.m_worlds.empty() ? kWholeFileWorld : kLeftOverWorld;
        if (entries)
            problems.push_back(file + ": " + LevelRange(next, catalog.m_levelCount - next) +
                               " of the level list belong to no world; they are shown as " +
                               Quoted(name));
        catalog.m_worlds.push_back({name, next, catalog.m_levelCount - next});
    }
    return catalog;
}

LevelCatalog LevelCatalog::Load(const std::filesystem::path& assetsDir, int levelCount) {
    std::string error;
    std::optional<std::string> text;
    if (auto path = ResolveAssetPath(assetsDir, kWorldsFile, error))
        text = ReadTextFile(*path, error, kMaxFileBytes);
    std::vector<std::string> problems;
    // The fallback text is a valid file with no worlds, so FromText puts all levels into one world
    // and reports them as belonging to none, next to this message.
    if (!text) problems.push_back(std::string(kWorldsFile) + ": " + error +
                                  "; every level is shown in one world");
    LevelCatalog catalog = FromText(text.value_or("{\"worlds\": []}"), kWorldsFile, levelCount,
                                    problems);
    for (const std::string& p : problems) Log::Warning("LevelCatalog: " + p);
    return catalog;
}

int LevelCatalog::CountLevels(const std::filesystem::path& assetsDir, const std::string& scene) {
    std::string error;
    std::optional<std::string> text;
    if (auto path = ResolveAssetPath(assetsDir, scene, error)) text = ReadTextFile(*path, error);
    if (!text) {
        Log::Error("LevelCatalog: " + scene + ": " + error);
        return -1;
    }
    const json doc = json::parse(*text, nullptr, false);
    // Text that failed to parse is not an object, so it ends in the same error as a scene without
    // the list.
    const json* levels = doc.is_object() && doc.contains("objects")
                             ? FindLevelsList(doc["objects"])
                             : nullptr;
    if (!levels || !levels->is_array()) {
        Log::Error("LevelCatalog: " + scene + ": no level controller (Main) with a Levels list");
        return -1;
    }
    // Every element of the list counts, whatever it holds.
    return static_cast<int>(levels->size());
}

// Ranges are half open and do not overlap, so at most one matches: first 5 and count 7 hold levels
// 5 to 11.
int LevelCatalog::WorldOf(int level) const {
    for (std::size_t i = 0; i < m_worlds.size(); ++i)
        if (level >= m_worlds[i].first && level < m_worlds[i].first + m_worlds[i].count)
            return static_cast<int>(i);
    return -1;
}

bool LevelCatalog::IsLastOfWorld(int level) const {
    const int w = WorldOf(level);
    // The sign test comes first because -1 must not index the list. `count` is already trimmed to
    // existing levels, so this finds the last level that can be played.
    return w >= 0 && level == m_worlds[w].first + m_worlds[w].count - 1;
}

}  // namespace lh
