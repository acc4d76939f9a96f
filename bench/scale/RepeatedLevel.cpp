/*
 * Builds a long level from the first one and starts games on it. The constructor copies the assets
 * folder to a temporary place, reads the level's JSON, widens it in memory and writes it back over
 * the copy, so the source assets stay untouched. Games made here read from that folder, so the
 * object has to outlive their loading. Tile and object totals are counted while the map is
 * widened.
 */
#include "RepeatedLevel.hpp"

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"

namespace lh::bench {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json ReadJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return json::parse(in);
}

// Level 1 repeated: the tile layers' rows lengthened, the object groups' objects copied.
json Repeat(const json& map, int times, long& tiles, long& objects) {
    const long width = map.at("width").get<long>();
    // Width of one copy in pixels: 100 tiles of 32 pixels give 3200, so in copy 2 an object at x =
    // 64 lands at 6464.
    const double shift = static_cast<double>(width) * map.at("tilewidth").get<double>();
    // Tiled keeps nextobjectid above the ids in use, so stepping by it keeps the copies' ids
    // apart: with 50, object 7 becomes 7, 57 and 107.
    const long idStep = map.value("nextobjectid", 1L);
    json out = map;
    out["width"] = width * times;
    out["nextobjectid"] = idStep * times;
    tiles = objects = 0;
    // Layers of other types pass through unchanged.
    for (json& layer : out["layers"]) {
        if (layer["type"] == "tilelayer") {
            const json& data = layer["data"];
            const long height = layer["height"].get<long>(), w = layer["width"].get<long>();
            json longer = json::array();
            for (long row = 0; row < height; ++row)
                for (int copy = 0; copy < times; ++copy)
                    for (long col = 0; col < w; ++col) {
                        // Cells are stored row by row, so each row is repeated before the next
                        // begins: a b c, d e f taken twice becomes a b c a b c, d e f d e f.
                        const json& cell = data[static_cast<std::size_t>(row * w + col)];
                        longer.push_back(cell);
                        // Cell value 0 is an empty cell in Tiled maps and is not counted.
                        if (cell != 0) ++tiles;
                    }
            layer["width"] = w * times;
            layer["data"] = std::move(longer);
        } else if (layer["type"] == "objectgroup") {
            json copies = json::array();
            for (int copy = 0; copy < times; ++copy)
                for (json o : layer["objects"]) {
                    const bool ends = o.value("class", "") == "door";
                    if (ends && copy != times - 1) continue;
                    o["id"] = o["id"].get<long>() + copy * idStep;
                    o["x"] = o["x"].get<double>() + copy * shift;
                    // References between objects move by the same step as the ids, so a copy
                    // points at its own neighbours: with a step of 50, object 7 naming 5 becomes
                    // 57 naming 55. The value 0 names no object and stays 0.
                    if (o.contains("properties"))
                        for (json& p : o["properties"])
                            if (p.value("type", "") == "object" && p["value"].get<long>() != 0)
                                p["value"] = p["value"].get<long>() + copy * idStep;
                    copies.push_back(std::move(o));
                    ++objects;
                }
            layer["objects"] = std::move(copies);
        }
    }
    return out;
}

}  // namespace

fs::path SourceAssets() { return fs::path(LEDGEHOP_SOURCE_DIR) / "assets"; }

RepeatedLevel::RepeatedLevel(const fs::path& assets, int times) {
    // Process id and repeat count keep folders of parallel runs and of different sizes apart.
    m_dir = fs::temp_directory_path() /
            ("ledgehop-scale-" + std::to_string(::getpid()) + "-" + std::to_string(times));
    // A leftover folder of the same name would make the copy fail on files that already exist.
    fs::remove_all(m_dir);
    fs::copy(assets, m_dir, fs::copy_options::recursive);
    const fs::path level = m_dir / "levels" / "level1.tmj";
    json repeated = Repeat(ReadJson(level), times, m_tiles, m_objects);
    // The temporary stream closes at the end of the statement, so the level is written out before
    // a game can load it.
    std::ofstream(level, std::ios::binary | std::ios::trunc) << repeated.dump();
}

RepeatedLevel::~RepeatedLevel() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_dir, ec);
}

std::unique_ptr<Game> RepeatedLevel::NewGame(const fs::path& dataDir, bool manualSdkClock) const {
    Log::SetConsole(false);
    GameConfig config;
    config.assetsDir = m_dir;
    config.dataDir = dataDir;
    config.manualSdkClock = manualSdkClock;
    return std::make_unique<Game>(config);
}

void RepeatedLevel::StartGameplay(Game& game) {
    GameManager::Instance().LevelSelected = 0;
    std::string error;
    if (!game.Start(std::string("GamePlay"), error)) throw std::runtime_error(error);
}

std::unique_ptr<Game> RepeatedLevel::StartGame(const fs::path& dataDir, bool manualSdkClock) const {
    auto game = NewGame(dataDir, manualSdkClock);
    StartGameplay(*game);
    return game;
}

}  // namespace lh::bench
