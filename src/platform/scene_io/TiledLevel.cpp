/*
 * Turns a Tiled map into scene objects: one child of the root per map layer, one object per filled
 * tile or placed prefab, plus merged box colliders. Registration hooks the "level" key, whose
 * handler builds the map at once or leaves its path on an inactive root. A reader then loads the
 * tilesets, names layers and objects, and builds layer by layer through the ChildBuilder. That
 * order matters: tiles look up images by global id, and object properties refer to paths gathered
 * before building starts. The place being read is kept as shared state, so a failure can name it.
 */
#include "platform/scene_io/TiledLevel.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/AssetPath.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/JsonText.hpp"
#include "platform/core/SceneError.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/scene_io/DeferredLevel.hpp"

namespace lh {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::uint32_t kFlipX = 0x80000000u, kFlipY = 0x40000000u, kFlipDiagonal = 0x20000000u,
                        kRotatedHex = 0x10000000u;
// The low 28 bits, 0x0FFFFFFF: what remains of a cell once the four flag bits are cleared, and so
// also the largest tile id a tileset may define.
constexpr std::uint32_t kGidMask = ~(kFlipX | kFlipY | kFlipDiagonal | kRotatedHex);
// The bounds of int, held as long long so that range checks and the arithmetic on accepted values
// happen in the wider type.
constexpr long long kMinInt = std::numeric_limits<int>::min();
constexpr long long kMaxInt = std::numeric_limits<int>::max();
// A tile layer's cell: a global tile id with the flip flags in its top bits.
constexpr long long kMaxCell = std::numeric_limits<std::uint32_t>::max();
// Longest piece of a bad value quoted in a message.
constexpr std::size_t kQuotedLength = 40;

struct TileInfo {
    std::string image;  // path inside the assets folder
    // Unset when the tile has no "solid" property; the layer's "collides" then decides. A set
    // value wins either way, so false makes a hole in a colliding layer.
    std::optional<bool> solid;
};

/// A JSON value as a message quotes it: numbers and short strings as written, others by kind.
std::string Quote(const json& j) {
    // Arrays, objects and null fall through to JsonKind, so a message never carries a whole nested
    // structure.
    if (j.is_number() || j.is_boolean()) return j.dump();
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        return "\"" + (s.size() > kQuotedLength ? s.substr(0, kQuotedLength) + "..." : s) + "\"";
    }
    return JsonKind(j);
}

/// Reads one map, remembering where it is so every failure names file, layer, object and
/// property. Tiles are built one at a time through the loader: a large map never exists as
/// one description of all its objects.
class MapReader {
public:
    // Keeps references to the loader, root and builder, which must outlive the reader. One reader
    // serves one map: the names and paths it collects are not reset.
    MapReader(SceneLoader& loader, std::string file, GameObject& root,
              SceneLoader::ChildBuilder& builder)
        : m_loader(loader), m_file(std::move(file)), m_root(root), m_builder(builder) {}

    void Read();
    /// Fails naming the map, and the layer, object and property being read.
    [[noreturn]] void Fail(const std::string& what) const {
        // Adds just the context that is set, from outermost to innermost, as in: levels/a.tmj:
        // layer "Items": object 7 "Coin": property "value": and then the message.
        std::string msg = m_file;
        if (!m_tileset.empty()) msg += ": tileset \"" + m_tileset + "\"";
        if (!m_layer.empty()) msg += ": layer \"" + m_layer + "\"";
        if (!m_object.empty()) msg += ": object " + m_object;
        if (!m_property.empty()) msg += ": property \"" + m_property + "\"";
        m_builder.Fail(msg + ": " + what);
        throw SceneError(msg + ": " + what);  // not reached: the compiler cannot see that
    }

private:
    // Reads of one key of a JSON object, naming the key in failures. Without a fallback the
    // key must be there.
    const json* Find(const json& j, const char* key) const;
    std::string String(const json& j, const char* key,
                       std::optional<std::string> fallback = std::nullopt) const;
    bool Bool(const json& j, const char* key, bool fallback) const;
    // Accepts min to max inclusive. The fallback is returned without a range check.
    long long Whole(const json& j, const char* key, std::optional<long long> fallback,
                    long long min, long long max) const;
    double Number(const json& j, const char* key, double fallback) const;
    const json& Array(const json& j, const char* key, const char* what) const;
    /// `v` as a float of a scene file; Fail naming `what` when it does not fit.
    float Single(double v, const std::string& what) const;

    json LoadJson(const std::string& relative);
    // Resolves `path` against the folder of the file `from`, both inside the assets folder.
    std::string Relative(const std::string& from, const std::string& path) const;
    void ReadTilesets(const json& map);
    void ReadTileset(const json& ts, long long firstGid, const std::string& base);
    std::map<std::string, json> Properties(const json& owner);
    void NameLayers(const json& layers);
    void TileLayer(const json& layer, const std::string& name);
    void Colliders(const std::vector<char>& solid, long long w, long long h, long long offsetX,
                   long long offsetY, GameObject& layerObject, const std::string& tag,
                   const std::string& layerName);
    void ObjectLayer(const json& layer, const std::string& name);
    json Instance(const json& object);
    // Converts a Tiled property to the value a scene file would hold for the same field.
    json PropertyValue(const json& property);
    const std::vector<std::string>& RootTypes(const PrefabAsset& prefab);

    SceneLoader& m_loader;
    std::string m_file;
    GameObject& m_root;
    SceneLoader::ChildBuilder& m_builder;
    // Where reading stands, for Fail. Each is set on entering a part and cleared on leaving it, so
    // a stale value would blame the wrong place. After an exception they stay set, which
    // BuildTiledLevel relies on.
    std::string m_tileset, m_layer, m_object, m_property;
    // Map size in tiles and tile size in pixels, all positive once Read has checked them. They are
    // held wide so that rows and columns can be computed without overflowing int.
    long long m_mapWidth = 0, m_mapHeight = 0, m_tileWidth = 0, m_tileHeight = 0;
    std::map<std::uint32_t, TileInfo> m_tiles;  // by global tile id
    // Entry i belongs to entry i of the map's "layers" list.
    std::vector<std::string> m_layerNames;      // unique, in the map's order
    std::map<long long, std::string> m_paths;   // object id -> path of the object made for it
    // Root component types in the prefab's order, kept so that a map with many instances of one
    // prefab scans its description once.
    std::map<std::string, std::vector<std::string>> m_rootTypes;  // by prefab path
};

// Null means the key is absent; a key holding JSON null gives a pointer to that null. The pointer
// leads into `j`, so `j` must outlive it.
const json* MapReader::Find(const json& j, const char* key) const {
    if (!j.is_object()) Fail("expected a JSON object, found " + JsonKind(j));
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A fallback covers a missing key only: a key that is present with another type fails even when
// there is a fallback.
std::string MapReader::String(const json& j, const char* key,
                              std::optional<std::string> fallback) const {
    const json* v = Find(j, key);
    if (!v && fallback) return *fallback;
    if (!v || !v->is_string())
        Fail(std::string("\"") + key + "\" must be a string, found " + (v ? Quote(*v) : "nothing"));
    return v->get<std::string>();
}

bool MapReader::Bool(const json& j, const char* key, bool fallback) const {
    const json* v = Find(j, key);
    if (!v) return fallback;
    if (!v->is_boolean())
        Fail(std::string("\"") + key + "\" must be true or false, found " + Quote(*v));
    return v->get<bool>();
}

long long MapReader::Whole(const json& j, const char* key, std::optional<long long> fallback,
                           long long min, long long max) const {
    const json* v = Find(j, key);
    if (!v && fallback) return *fallback;
    // is_number_integer is true for signed and unsigned values but not for floats, so 3.0 is
    // refused although it is whole.
    if (!v || !v->is_number_integer())
        Fail(std::string("\"") + key + "\" must be a whole number, found " +
             (v ? Quote(*v) : "nothing"));
    // Unsigned first: a value past the range of long long must not wrap into it.
    if (v->is_number_unsigned() && v->get<unsigned long long>() > static_cast<unsigned long long>(max))
        Fail(std::string("\"") + key + "\" " + v->dump() + " is outside " + std::to_string(min) +
             ".." + std::to_string(max));
    // Cannot wrap: a value stored as unsigned has already been found to be at most max.
    long long n = v->get<long long>();
    if (n < min || n > max)
        Fail(std::string("\"") + key + "\" " + v->dump() + " is outside " + std::to_string(min) +
             ".." + std::to_string(max));
    return n;
}

double MapReader::Number(const json& j, const char* key, double fallback) const {
    const json* v = Find(j, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(std::string("\"") + key + "\" must be a number, found " + Quote(*v));
    return v->get<double>();
}

const json& MapReader::Array(const json& j, const char* key, const char* what) const {
    const json* v = Find(j, key);
    if (!v || !v->is_array())
        Fail(std::string("\"") + key + "\" must be " + what + ", found " +
             (v ? JsonKind(*v) : "nothing"));
    return *v;
}

float MapReader::Single(double v, const std::string& what) const {
    // Written as a negated <= so that NaN, for which every ordered comparison is false, fails
    // along with infinity and values past the float range.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        Fail("\"" + what + "\" gives " + json(v).dump() + ", too large for a position, size or angle");
    return static_cast<float>(v);
}

std::string MapReader::Relative(const std::string& from, const std::string& path) const {
    fs::path base = fs::path(from).parent_path();
    // Purely textual, with no file system access: "../sprites/a.png" named in "levels/one.tmj"
    // becomes "sprites/a.png". Forward slashes come out on every platform, so the result can be
    // used as an assets path.
    return (base / path).lexically_normal().generic_string();
}

// `error` is filled in by whichever step fails: finding the file, reading it or parsing it. Parse
// errors also get the file's name, since it may be a tileset and not the map.
json MapReader::LoadJson(const std::string& relative) {
    std::string error;
    auto full = m_loader.ResolveAsset(relative, error);
    if (!full) Fail(error);
    auto text = ReadTextFile(*full, error);
    if (!text) Fail(error);
    json j;
    if (!JsonText::Parse(*text, j, error)) Fail("\"" + relative + "\": " + error);
    return j;
}

// Keyed by property name and therefore iterated in name order, not the map's. Each value is the
// whole property entry, because PropertyValue also needs its "type".
std::map<std::string, json> MapReader::Properties(const json& owner) {
    std::map<std::string, json> out;
    const json* list = Find(owner, "properties");
    if (!list) return out;
    if (!list->is_array()) Fail("\"properties\" must be a list, found " + JsonKind(*list));
    for (const json& p : *list) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
            !p.contains("value"))
            Fail("a property needs a \"name\" and a \"value\"");
        // When a name is repeated, the last entry wins.
        out[p["name"].get<std::string>()] = p;
    }
    return out;
}

// `base` is the file that image paths are relative to: the tileset's own file when it is external,
// the map when it is embedded.
void MapReader::ReadTileset(const json& ts, long long firstGid, const std::string& base) {
    if (!ts.is_object()) Fail("a tileset is a JSON object, found " + JsonKind(ts));
    if (ts.contains("image"))
        Fail("tileset \"" + String(ts, "name", "") +
             "\" is one image; levels use image-collection tilesets (one image per tile)");
    const json* tiles = Find(ts, "tiles");
    if (!tiles) return;
    if (!tiles->is_array()) Fail("a tileset's \"tiles\" must be a list");
    for (const json& tile : *tiles) {
        long long id = Whole(tile, "id", std::nullopt, 0, kGidMask);
        // Both numbers can be in range while their sum is not: first id 268435455 with tile 1
        // would spill into the flag bits. The sum is taken as long long, so it cannot overflow
        // before the test.
        if (firstGid + id > static_cast<long long>(kGidMask))
            Fail("tile " + std::to_string(id) + " from first id " + std::to_string(firstGid) +
                 " is past the largest tile id, " + std::to_string(kGidMask));
        TileInfo info;
        info.image = Relative(base, String(tile, "image"));
        // Other tile properties are ignored, unlike those of layers, where an unknown name fails.
        for (auto& [name, p] : Properties(tile))
            if (name == "solid") {
                if (!p["value"].is_boolean()) Fail("tile property \"solid\" must be a bool");
                info.solid = p["value"].get<bool>();
            }
        // If two tilesets cover the same global id, the one listed later replaces the earlier
        // entry.
        m_tiles[static_cast<std::uint32_t>(firstGid + id)] = std::move(info);
    }
}

void MapReader::ReadTilesets(const json& map) {
    const json* list = Find(map, "tilesets");
    if (!list) return;
    if (!list->is_array()) Fail("\"tilesets\" must be a list");
    for (const json& ts : *list) {
        // Starts at 1 because global id 0 marks an empty cell.
        long long firstGid = Whole(ts, "firstgid", std::nullopt, 1, kGidMask);
        if (ts.contains("source")) {
            std::string source = Relative(m_file, String(ts, "source"));
            // Set before the file is loaded, so that a missing or malformed tileset file is
            // reported under its own name too.
            m_tileset = source;
            ReadTileset(LoadJson(source), firstGid, source);
            m_tileset.clear();
        } else {
            ReadTileset(ts, firstGid, m_file);
        }
    }
}

void MapReader::Read() {
    // Must live until the end of Read: `layers` and each `layer` are references into it.
    json map = LoadJson(m_file);
    if (!map.is_object()) Fail("a map is a JSON object");
    if (String(map, "orientation", "orthogonal") != "orthogonal")
        Fail("only orthogonal maps are supported");
    if (Bool(map, "infinite", false)) Fail("infinite maps are not supported; save it fixed-size");
    // The sizes are read over the full int range, so that zero and negative values reach the
    // clearer message about a positive size below.
    m_mapWidth = Whole(map, "width", std::nullopt, kMinInt, kMaxInt);
    m_mapHeight = Whole(map, "height", std::nullopt, kMinInt, kMaxInt);
    m_tileWidth = Whole(map, "tilewidth", std::nullopt, kMinInt, kMaxInt);
    m_tileHeight = Whole(map, "tileheight", std::nullopt, kMinInt, kMaxInt);
    if (m_mapWidth <= 0 || m_mapHeight <= 0 || m_tileWidth <= 0 || m_tileHeight <= 0)
        Fail("the map and its tiles need a positive size");
    // Has to come before the layers are built: TileLayer fails on a tile id that is not in m_tiles
    // yet.
    ReadTilesets(map);
    const json& layers = Array(map, "layers", "a list of layers");

    // Names and paths first, so object properties can refer to objects of any layer.
    NameLayers(layers);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const json& layer = layers[i];
        // Uses the unique name from NameLayers, so messages, the built object and reference paths
        // agree even when layers share a name in the map.
        m_layer = m_layerNames[i];
        std::string type = String(layer, "type");
        if (type == "tilelayer")
            TileLayer(layer, m_layerNames[i]);
        else if (type == "objectgroup")
            ObjectLayer(layer, m_layerNames[i]);
        else
            Fail("layers of type \"" + type + "\" are not supported");
    }
    m_layer.clear();
}

// Fills m_layerNames and m_paths without building anything. ObjectLayer and Instance must use the
// same names, or "@" references would lead nowhere.
void MapReader::NameLayers(const json& layers) {
    std::set<std::string> taken;
    std::map<std::string, int> nextSuffix;  // per name: where the search for a free one resumes
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const json& layer = layers[i];
        // Stands in until the layer's name is known, so that a bad "name" can still be located.
        m_layer = "#" + std::to_string(i);
        std::string name = String(layer, "name", "Layer");
        // Adds a number until the name is free. Layers "Ground", "Ground" and "Ground 2" become
        // "Ground", "Ground 2" and "Ground 2 2". The counter is a reference into the map, so a
        // third "Ground" goes on from 3 and does not retry 2.
        std::string unique = name;
        for (int& n = nextSuffix.try_emplace(name, 2).first->second; taken.contains(unique);)
            unique = name + " " + std::to_string(n++);
        taken.insert(unique);
        m_layerNames.push_back(unique);
        m_layer = unique;
        // Layers of other types have no objects to name. An object layer without "objects" is
        // passed over here and fails in ObjectLayer.
        if (String(layer, "type", "") != "objectgroup" || !layer.contains("objects")) continue;
        const json& objects = Array(layer, "objects", "a list of objects");
        // A repeated name would make a reference ambiguous: such objects carry their id.
        auto nameOf = [&](const json& o) {
            std::string n = String(o, "name", "");
            return n.empty() ? String(o, "class", String(o, "type", "object")) : n;
        };
        // Counted in a pass of its own, because the first of two equal names must already know
        // that it is repeated. Two objects "Coin" with ids 4 and 9 become "Coin (4)" and "Coin
        // (9)"; a single one stays "Coin". Counts are per layer, since the layer's name is part of
        // the path.
        std::map<std::string, int> counts;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            m_object = "#" + std::to_string(k);
            ++counts[nameOf(objects[k])];
        }
        for (std::size_t k = 0; k < objects.size(); ++k) {
            m_object = "#" + std::to_string(k);
            const json& o = objects[k];
            // A missing id counts as 0, so a second object without one is reported as a duplicate.
            long long id = Whole(o, "id", 0, 0, kMaxInt);
            std::string n = nameOf(o);
            std::string objectName = counts[n] > 1 ? n + " (" + std::to_string(id) + ")" : n;
            // m_paths covers the whole map, so ids must be unique across layers. The path starts
            // at the root's own path and must match the hierarchy built later: root, layer,
            // object.
            if (!m_paths.try_emplace(id, m_root.Path() + "/" + unique + "/" + objectName).second)
                Fail("object id " + std::to_string(id) + " is used twice");
        }
        m_object.clear();
    }
    m_layer.clear();
}

void MapReader::TileLayer(const json& layer, const std::string& name) {
    // A missing "encoding" is accepted like "csv"; the data must be a plain JSON list either way.
    if (const json* encoding = Find(layer, "encoding"); encoding && *encoding != "csv")
        Fail("tile data must be saved as CSV (not " + Quote(*encoding) + ")");
    if (!String(layer, "compression", "").empty()) Fail("compressed tile data is not supported");
    long long w = Whole(layer, "width", std::nullopt, kMinInt, kMaxInt);
    long long h = Whole(layer, "height", std::nullopt, kMinInt, kMaxInt);
    if (w < 0 || h < 0)
        Fail("a tile layer cannot have a negative size (" + std::to_string(w) + " x " +
             std::to_string(h) + ")");
    const json& data = Array(layer, "data", "a list of tile ids");
    // w and h are each below 2^31, so their product fits in long long. The equality also keeps row
    // * w + col inside `data` for the loops below.
    if (static_cast<long long>(data.size()) != w * h)
        Fail("has " + std::to_string(data.size()) + " tiles, " + std::to_string(w) + " x " +
             std::to_string(h) + " = " + std::to_string(w * h) + " expected");
    bool collides = false;
    std::string tag, layerName;
    long long sortingOrder = 0;
    for (auto& [pname, p] : Properties(layer)) {
        m_property = pname;
        const json& v = p["value"];
        // Name and type are tested together, so a known property with the wrong type, such as
        // "collides" holding a string, ends in the same failure as an unknown name.
        if (pname == "collides" && v.is_boolean()) collides = v.get<bool>();
        else if (pname == "tag" && v.is_string()) tag = v.get<std::string>();
        else if (pname == "layer" && v.is_string()) layerName = v.get<std::string>();
        else if (pname == "sortingOrder" && v.is_number_integer())
            sortingOrder = Whole(p, "value", std::nullopt, kMinInt, kMaxInt);
        else Fail("unknown property or wrong type");
    }
    m_property.clear();
    // Checked once before anything is built, so a wrong name fails under the map layer and not at
    // its first tile.
    if (!layerName.empty() && m_loader.engine().Layers().NameToLayer(layerName) < 0)
        Fail("unknown layer name \"" + layerName + "\"");
    // In tiles; wide, so an offset near the end of int cannot overflow a tile's column.
    long long offsetX = Whole(layer, "x", 0, kMinInt, kMaxInt);
    long long offsetY = Whole(layer, "y", 0, kMinInt, kMaxInt);

    json layerDesc = {{"name", name}};
    if (!Bool(layer, "visible", true)) layerDesc["active"] = false;
    // Tiles and colliders become children of this object, so a hidden layer is still built in full
    // beneath an inactive parent.
    GameObject& layerObject = m_builder.BuildChild(layerDesc, m_root, m_file);

    // One description reused for every tile: only its name, place, image and flips change.
    json tile = {{"name", ""},
                 {"position", {0.0, 0.0, 0.0}},
                 {"components",
                  {{{"type", "SpriteRenderer"},
                    {"fields",
                     {{"sprite", ""}, {"sortingOrder", sortingOrder}, {"flipX", false}, {"flipY", false}}}}}}};
    // Set only when given, and once for the whole layer, since the same description is reused for
    // each tile.
    if (!tag.empty()) tile["tag"] = tag;
    if (!layerName.empty()) tile["layer"] = layerName;
    // A reference into `tile`: writing through it changes the description passed to BuildChild
    // next.
    json& fields = tile["components"][0]["fields"];
    // One flag per cell, row by row from the top, filled while the tiles are built and then read
    // by Colliders. Empty cells stay 0.
    std::vector<char> solid(static_cast<std::size_t>(w * h), 0);
    for (long long row = 0; row < h; ++row)
        for (long long col = 0; col < w; ++col) {
            const std::size_t cell = static_cast<std::size_t>(row * w + col);
            const json& value = data[cell];
            // The JSON library's parser stores non-negative whole numbers as unsigned, so this
            // test turns away negatives, fractions and non-numbers at once.
            if (!value.is_number_unsigned() || value.get<unsigned long long>() > kMaxCell)
                Fail("the tile at column " + std::to_string(col) + ", row " + std::to_string(row) +
                     " must be a tile id (a whole number from 0 to " + std::to_string(kMaxCell) +
                     "), found " + Quote(value));
            const auto raw = static_cast<std::uint32_t>(value.get<unsigned long long>());
            // The flags must go before the lookup: 0x80000005 is tile 5 flipped in x, and no
            // tileset defines the unmasked number.
            const std::uint32_t gid = raw & kGidMask;
            if (gid == 0) continue;
            auto it = m_tiles.find(gid);
            if (it == m_tiles.end())
                Fail("tile " + std::to_string(gid) + " at column " + std::to_string(col) +
                     ", row " + std::to_string(row) + " is in no tileset");
            solid[cell] = it->second.solid.value_or(collides);
            tile["name"] = "tile " + std::to_string(col) + "," + std::to_string(row);
            // Half a unit is added because a position is the tile's centre and a tile is one unit
            // wide: column 3 without an offset gives 3.5.
            tile["position"][0] = static_cast<double>(col + offsetX) + 0.5;
            // Map rows count down from the top while scene y goes up. In a map 10 tiles high, row
            // 0 lands at 9.5 and row 9 at 0.5. The map's height is used, not the layer's, so that
            // layers of different heights line up.
            tile["position"][1] = static_cast<double>(m_mapHeight - 1 - (row + offsetY)) + 0.5;
            fields["sprite"] = it->second.image;
            fields["flipX"] = (raw & kFlipX) != 0;
            fields["flipY"] = (raw & kFlipY) != 0;
            m_builder.BuildChild(tile, layerObject, m_file);
        }
    Colliders(solid, w, h, offsetX, offsetY, layerObject, tag, layerName);
}

void MapReader::Colliders(const std::vector<char>& solid, long long w, long long h,
                          long long offsetX, long long offsetY, GameObject& layerObject,
                          const std::string& tag, const std::string& layerName) {
    // Few colliders: runs of solid tiles in a row, then runs of equal extent stacked on rows
    // below them merge into one rectangle.
    struct Rect {
        // Inclusive on both ends, in the layer's own cells; offsets are added only when the boxes
        // are made.
        long long col0, col1, row0, row1;
    };
    std::vector<Rect> rects;
    // Holds the rectangles that reached the previous row. It stores indices and not pointers,
    // because push_back may move the elements of `rects`.
    std::map<std::pair<long long, long long>, std::size_t> open;  // (col0, col1) -> still growing
    for (long long row = 0; row < h; ++row) {
        // Collects only the runs found on this row. A rectangle with no equal run here is left out
        // and so stops growing; the same columns further down start a new one.
        std::map<std::pair<long long, long long>, std::size_t> next;
        // No increment here: the body moves `col` past one empty cell or past a whole run.
        for (long long col = 0; col < w;) {
            if (!solid[static_cast<std::size_t>(row * w + col)]) {
                ++col;
                continue;
            }
            long long start = col;
            while (col < w && solid[static_cast<std::size_t>(row * w + col)]) ++col;
            auto key = std::make_pair(start, col - 1);
            // Only an identical extent merges. With rows "##.", "##." and ".##", the first two
            // give one box over columns 0-1 and the third a separate box over columns 1-2.
            if (auto it = open.find(key); it != open.end()) {
                rects[it->second].row1 = row;
                next[key] = it->second;
            } else {
                rects.push_back({start, col - 1, row, row});
                next[key] = rects.size() - 1;
            }
        }
        open = std::move(next);
    }
    if (rects.empty()) return;
    json colliders = json::array();
    for (const Rect& r : rects) {
        double cols = static_cast<double>(r.col1 - r.col0 + 1);
        double rows = static_cast<double>(r.row1 - r.row0 + 1);
        // The left edge plus half the width: columns 2 to 4 give 2 + 1.5 = 3.5, the centre of the
        // tile in column 3.
        double cx = static_cast<double>(r.col0 + offsetX) + cols / 2;
        // row1 is the lowest row, so this is the box's bottom edge plus half its height. Rows 8
        // and 9 of a map 10 high give 10 - 9 - 1 + 1 = 1, midway between the tile centres 1.5 and
        // 0.5.
        double cy = static_cast<double>(m_mapHeight - (r.row1 + offsetY) - 1) + rows / 2;
        colliders.push_back({{"type", "BoxCollider2D"},
                             {"fields", {{"size", {cols, rows}}, {"offset", {cx, cy}}}}});
    }
    // One object carries all the boxes as separate components. It has no position of its own, so
    // each box is placed by its "offset" in the layer's space.
    json body = {{"name", "Colliders"}, {"components", std::move(colliders)}};
    if (!tag.empty()) body["tag"] = tag;
    if (!layerName.empty()) body["layer"] = layerName;
    m_builder.BuildChild(body, layerObject, m_file);
}

void MapReader::ObjectLayer(const json& layer, const std::string& name) {
    // The first property found fails; the loop serves to name it in the message.
    for (auto& [pname, p] : Properties(layer)) {
        m_property = pname;
        Fail("object layers take no properties; set them on the objects");
    }
    json layerDesc = {{"name", name}};
    if (!Bool(layer, "visible", true)) layerDesc["active"] = false;
    const json& objects = Array(layer, "objects", "a list of objects");
    GameObject& layerObject = m_builder.BuildChild(layerDesc, m_root, m_file);
    for (const json& object : objects) {
        m_builder.BuildChild(Instance(object), layerObject, m_file);
        // Cleared only after the child is built, so that an exception from a library during
        // BuildChild can still be reported with this object's id and name.
        m_object.clear();
        m_property.clear();
    }
}

json MapReader::PropertyValue(const json& p) {
    std::string type = String(p, "type", "string");
    const json& v = p["value"];
    if (type == "object") {
        // The sign is tested before the value is read as unsigned, since a negative id would
        // otherwise turn into a huge number.
        if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<long long>() < 0) ||
            v.get<unsigned long long>() > static_cast<unsigned long long>(kMaxInt))
            Fail("an object property holds an object id, found " + Quote(v));
        long long id = v.get<long long>();
        if (id == 0) return nullptr;  // Tiled's "no object"
        auto it = m_paths.find(id);
        if (it == m_paths.end()) Fail("names object " + std::to_string(id) + ", which the map lacks");
        // An absolute reference. The target may stand later in the map and not exist yet, because
        // its path was already settled by NameLayers.
        return "@" + it->second;
    }
    if (type == "file") {
        if (!v.is_string()) Fail("a file property holds a path, found " + Quote(v));
        return Relative(m_file, v.get<std::string>());
    }
    if (type == "color") {
        if (!v.is_string()) Fail("a color property holds \"#AARRGGBB\", found " + Quote(v));
        // Tiled writes #AARRGGBB; the scene files read #RRGGBBAA.
        std::string c = v.get<std::string>();
        // Moves the alpha pair from the front to the end: "#80FF0000" becomes "#FF000080". Strings
        // of another length, such as "#RRGGBB", carry no alpha and pass unchanged.
        if (c.size() == 9 && c[0] == '#') return "#" + c.substr(3) + c.substr(1, 2);
        return c;
    }
    return v;
}

// The returned reference stays valid while other prefabs are added, since std::map does not move
// its elements. With no description the list is empty, and a property meant for a component field
// then fails in Instance.
const std::vector<std::string>& MapReader::RootTypes(const PrefabAsset& prefab) {
    auto [it, fresh] = m_rootTypes.try_emplace(prefab.Path());
    if (!fresh) return it->second;
    const json* description = m_loader.PrefabDescription(prefab);
    if (description && description->is_object() && description->contains("components") &&
        (*description)["components"].is_array())
        for (const json& c : (*description)["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string())
                it->second.push_back(c["type"].get<std::string>());
    return it->second;
}

// Only describes the prefab instance; ObjectLayer builds it. Leaves m_object set for the caller to
// clear.
json MapReader::Instance(const json& object) {
    long long id = Whole(object, "id", 0, 0, kMaxInt);
    m_object = std::to_string(id);
    std::string cls = String(object, "class", String(object, "type", ""));
    std::string name = String(object, "name", "");
    if (!name.empty()) m_object += " \"" + name + "\"";
    auto props = Properties(object);
    // Class "coin" means "prefabs/coin.json". A "prefab" property replaces this path, and is then
    // erased so that it is not taken for a component field below.
    std::string prefabPath = cls.empty() ? std::string() : "prefabs/" + cls + ".json";
    if (auto it = props.find("prefab"); it != props.end()) {
        m_property = "prefab";
        if (!it->second["value"].is_string()) Fail("must be a prefab path");
        prefabPath = it->second["value"].get<std::string>();
        props.erase(it);
    }
    m_property.clear();
    if (prefabPath.empty()) Fail("has no class, so no prefab to place");
    std::string error;
    auto prefab = m_loader.LoadPrefab(prefabPath, error);
    if (!prefab) Fail("class \"" + cls + "\": " + error);

    // The prefab's root components decide which fields a property can set.
    const std::vector<std::string>& rootTypes = RootTypes(*prefab);
    const TypeRegistry& registry = m_loader.engine().Registry();

    double px = Number(object, "x", 0), py = Number(object, "y", 0);
    double pw = Number(object, "width", 0), ph = Number(object, "height", 0);
    if (object.contains("gid")) py -= ph;  // tile objects sit on their bottom edge
    bool point = Bool(object, "point", false);
    // Tiled gives the top-left corner, while a scene position is the centre. A point has no
    // extent, so its own place is used.
    double cx = point ? px : px + pw / 2, cy = point ? py : py + ph / 2;
    float wx = Single(cx / static_cast<double>(m_tileWidth), "x");
    // Pixels to tiles, with y turned upward. With 16-pixel tiles and a map 10 high, a 16 x 16
    // object at (32, 48) has its centre at (40, 56) and lands at (2.5, 6.5), exactly where a tile
    // in column 2, row 3 goes.
    float wy = Single(static_cast<double>(m_mapHeight) - cy / static_cast<double>(m_tileHeight), "y");

    // at() finds the id because NameLayers has visited these same objects. The name comes from the
    // path and not from the map, so a suffix such as " (4)" matches what references use.
    std::string leaf = m_paths.at(id);
    leaf = leaf.substr(leaf.rfind('/') + 1);
    json out = {{"prefab", prefabPath}, {"name", leaf}, {"position", {wx, wy, 0}}};
    // The size in tiles becomes the scale: 32 pixels over 16-pixel tiles gives 2. Without a full
    // size the key is left out and the prefab keeps its own scale.
    if (pw > 0 && ph > 0 && !point)
        out["scale"] = {Single(pw / static_cast<double>(m_tileWidth), "width"),
                        Single(ph / static_cast<double>(m_tileHeight), "height"), 1};
    // Negated because Tiled turns clockwise with y down and the scene's y goes up: 90 becomes -90.
    // Zero writes no key, so the prefab's rotation stays.
    if (float r = Single(Number(object, "rotation", 0), "rotation"); r != 0)
        out["rotation"] = {0, 0, -r};
    // Written only for hidden objects, so a visible one keeps the prefab's setting. An "active"
    // property is handled later and overrides this.
    if (!Bool(object, "visible", true)) out["active"] = false;

    std::map<std::string, json> fieldsByType;
    std::map<std::string, std::map<int, json>> lists;  // "Type.field" -> index -> value
    for (auto& [pname, p] : props) {
        m_property = pname;
        json value = PropertyValue(p);
        // These three names are settings of the object itself, so a component field of the same
        // name can be reached only in the "Type.field" form.
        if (pname == "tag" || pname == "layer" || pname == "active") {
            if (pname == "active" ? !value.is_boolean() : !value.is_string())
                Fail(pname == "active" ? "must be a bool" : "must be a string");
            if (pname == "layer" && m_loader.engine().Layers().NameToLayer(value.get<std::string>()) < 0)
                Fail("unknown layer name \"" + value.get<std::string>() + "\"");
            out[pname] = value;
            continue;
        }
        std::string field = pname, type;
        // "Mover.speed" limits the search to component Mover; a plain "speed" goes to the first
        // root component that has such a field.
        if (auto dot = field.find('.'); dot != std::string::npos) {
            type = field.substr(0, dot);
            field = field.substr(dot + 1);
        }
        std::optional<int> index;
        if (auto open = field.find('['); open != std::string::npos && field.back() == ']') {
            // For "items[2]" the bracket is at 5 and the size is 8, so one character, "2", is
            // taken.
            std::string digits = field.substr(open + 1, field.size() - open - 2);
            int parsed = 0;
            // from_chars stops at the first character that is not a digit, so the end is compared
            // as well: "2x" would otherwise pass as 2. Too large a number shows up in `ec`.
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
                parsed < 0)
                Fail("a list index must be a whole number from 0 to " + std::to_string(kMaxInt));
            index = parsed;
            field = field.substr(0, open);
        }
        std::string owner;
        for (const std::string& t : rootTypes) {
            const TypeInfo* info = registry.Find(t);
            // A type the registry does not know is skipped, as its fields cannot be checked.
            if (info && info->FindField(field) && (type.empty() || t == type)) {
                owner = t;
                break;
            }
        }
        if (owner.empty())
            Fail(type.empty() ? "no component of prefab \"" + prefabPath + "\" has a field \"" +
                                    field + "\""
                              : "the prefab has no " + type + " with a field \"" + field + "\"");
        // Items are gathered by index first, since name order puts "items[10]" before "items[2]";
        // the int key restores the numeric order.
        if (index)
            lists[owner + "." + field][*index] = value;
        else
            fieldsByType[owner][field] = value;
    }
    m_property.clear();
    for (auto& [key, items] : lists) {
        std::string owner = key.substr(0, key.find('.')), field = key.substr(key.find('.') + 1);
        json list = json::array();
        int expected = 0;
        for (auto& [i, v] : items) {
            // `expected` has already moved on when the message is built, hence the - 1. Indices 0,
            // 1 and 3 fail at 3 and name the missing item 2.
            if (i != expected++) {
                m_property = field + "[" + std::to_string(expected - 1) + "]";
                Fail("a list's items must be numbered from 0 without gaps");
            }
            list.push_back(v);
        }
        // Replaces a value set for the same field by a property without an index.
        fieldsByType[owner][field] = list;
    }
    if (!fieldsByType.empty()) {
        out["components"] = json::array();
        // One entry per type, holding only the fields set in the map; the loader merges them into
        // the prefab's component of that type.
        for (auto& [t, f] : fieldsByType) out["components"].push_back({{"type", t}, {"fields", f}});
    }
    return out;
}

}  // namespace

void BuildTiledLevel(SceneLoader& loader, const std::string& relativePath, GameObject& root,
                     SceneLoader::ChildBuilder& builder) {
    // Declared outside the try block so that its record of the current place survives for the
    // handler below.
    MapReader reader(loader, relativePath, root, builder);
    try {
        reader.Read();
    } catch (const SceneError&) {
        // Passed on unchanged: a SceneError already names its place, and sending it through Fail
        // would add the prefix twice.
        throw;
    } catch (const std::exception& e) {
        // Not ours (the JSON library's, an allocation's): said with the place it came from.
        reader.Fail(e.what());
    }
}

void RegisterTiledLevels(SceneLoader& loader) {
    // The handler keeps `loader` by reference and uses it whenever a "level" key is met, so the
    // loader must outlive it.
    loader.AddObjectKey("level", [&loader](GameObject& object, const nlohmann::json& value,
                                           SceneLoader::ChildBuilder& builder) {
        if (!value.is_string()) builder.Fail("expected the path of a Tiled map (.tmj)");
        // A root left inactive builds its map when it is first activated.
        if (!object.activeSelf()) {
            // Only the path is stored; the map is not opened here, so a missing or broken file
            // goes unnoticed at this point.
            object.AddComponent<DeferredLevel>().map = value.get<std::string>();
            return;
        }
        BuildTiledLevel(loader, value.get<std::string>(), object, builder);
    });
}

}  // namespace lh
