#include "platform/scene_io/TiledLevel.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/SceneError.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/core/AssetPath.hpp"

namespace lh {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::uint32_t kFlipX = 0x80000000u, kFlipY = 0x40000000u, kFlipDiagonal = 0x20000000u,
                        kRotatedHex = 0x10000000u;
constexpr std::uint32_t kGidMask = ~(kFlipX | kFlipY | kFlipDiagonal | kRotatedHex);

struct TileInfo {
    std::string image;  // path inside the assets folder
    std::optional<bool> solid;
};

/// Reads one map, remembering where it is so every failure names file, layer, object and
/// property.
class MapReader {
public:
    MapReader(SceneLoader& loader, std::string file, std::string rootPath)
        : m_loader(loader), m_file(std::move(file)), m_rootPath(std::move(rootPath)) {}

    json Read();

private:
    [[noreturn]] void Fail(const std::string& what) const {
        std::string msg = m_file;
        if (!m_layer.empty()) msg += ": layer \"" + m_layer + "\"";
        if (!m_object.empty()) msg += ": object " + m_object;
        if (!m_property.empty()) msg += ": property \"" + m_property + "\"";
        throw SceneError(msg + ": " + what);
    }
    const json& Need(const json& j, const char* key, bool (json::*is)() const noexcept,
                     const char* kind) const {
        if (!j.is_object() || !j.contains(key) || !(j[key].*is)())
            Fail(std::string("\"") + key + "\" must be " + kind);
        return j[key];
    }
    json LoadJson(const std::string& relative);
    std::string Relative(const std::string& from, const std::string& path) const;
    void ReadTilesets(const json& map);
    void ReadTileset(const json& ts, int firstGid, const std::string& base);
    std::map<std::string, json> Properties(const json& owner);
    json TileLayer(const json& layer, const std::string& name);
    json ObjectLayer(const json& layer, const std::string& name,
                     const std::map<int, std::string>& paths);
    json Instance(const json& object, const std::map<int, std::string>& paths);
    json PropertyValue(const json& property, const std::map<int, std::string>& paths);

    SceneLoader& m_loader;
    std::string m_file;
    std::string m_rootPath;
    std::string m_layer, m_object, m_property;
    int m_mapWidth = 0, m_mapHeight = 0, m_tileWidth = 0, m_tileHeight = 0;
    std::map<int, TileInfo> m_tiles;  // by global tile id
};

std::string MapReader::Relative(const std::string& from, const std::string& path) const {
    fs::path base = fs::path(from).parent_path();
    return (base / path).lexically_normal().generic_string();
}

json MapReader::LoadJson(const std::string& relative) {
    std::string error;
    auto full = ResolveAssetPath(m_loader.engine().AssetsDir(), relative, error);
    if (!full) Fail(error);
    auto text = ReadTextFile(*full, error);
    if (!text) Fail(error);
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) Fail("\"" + relative + "\" is not valid JSON");
    return j;
}

std::map<std::string, json> MapReader::Properties(const json& owner) {
    std::map<std::string, json> out;
    if (!owner.contains("properties")) return out;
    if (!owner["properties"].is_array()) Fail("\"properties\" must be a list");
    for (const json& p : owner["properties"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
            !p.contains("value"))
            Fail("a property needs a \"name\" and a \"value\"");
        out[p["name"].get<std::string>()] = p;
    }
    return out;
}

void MapReader::ReadTileset(const json& ts, int firstGid, const std::string& base) {
    if (ts.contains("image"))
        Fail("tileset \"" + ts.value("name", std::string()) +
             "\" is one image; levels use image-collection tilesets (one image per tile)");
    if (!ts.contains("tiles")) return;
    if (!ts["tiles"].is_array()) Fail("a tileset's \"tiles\" must be a list");
    for (const json& tile : ts["tiles"]) {
        int id = Need(tile, "id", &json::is_number_integer, "a whole number").get<int>();
        TileInfo info;
        info.image = Relative(base, Need(tile, "image", &json::is_string, "an image path")
                                        .get<std::string>());
        for (auto& [name, p] : Properties(tile))
            if (name == "solid") {
                if (!p["value"].is_boolean()) Fail("tile property \"solid\" must be a bool");
                info.solid = p["value"].get<bool>();
            }
        m_tiles[firstGid + id] = info;
    }
}

void MapReader::ReadTilesets(const json& map) {
    if (!map.contains("tilesets")) return;
    if (!map["tilesets"].is_array()) Fail("\"tilesets\" must be a list");
    for (const json& ts : map["tilesets"]) {
        int firstGid = Need(ts, "firstgid", &json::is_number_integer, "a whole number").get<int>();
        if (ts.contains("source")) {
            std::string source = Relative(m_file, ts["source"].get<std::string>());
            ReadTileset(LoadJson(source), firstGid, source);
        } else {
            ReadTileset(ts, firstGid, m_file);
        }
    }
}

json MapReader::Read() {
    json map = LoadJson(m_file);
    if (!map.is_object()) Fail("a map is a JSON object");
    if (map.value("orientation", std::string("orthogonal")) != "orthogonal")
        Fail("only orthogonal maps are supported");
    if (map.value("infinite", false)) Fail("infinite maps are not supported; save it fixed-size");
    m_mapWidth = Need(map, "width", &json::is_number_integer, "a whole number").get<int>();
    m_mapHeight = Need(map, "height", &json::is_number_integer, "a whole number").get<int>();
    m_tileWidth = Need(map, "tilewidth", &json::is_number_integer, "a whole number").get<int>();
    m_tileHeight = Need(map, "tileheight", &json::is_number_integer, "a whole number").get<int>();
    if (m_mapWidth <= 0 || m_mapHeight <= 0 || m_tileWidth <= 0 || m_tileHeight <= 0)
        Fail("the map and its tiles need a positive size");
    ReadTilesets(map);
    const json& layers = Need(map, "layers", &json::is_array, "a list of layers");

    // Names and paths first, so object properties can refer to objects of any layer.
    std::map<int, std::string> paths;
    std::set<std::string> layerNames;
    std::vector<std::string> names;
    for (const json& layer : layers) {
        std::string name = layer.value("name", std::string("Layer"));
        std::string unique = name;
        for (int n = 2; layerNames.contains(unique); ++n) unique = name + " " + std::to_string(n);
        layerNames.insert(unique);
        names.push_back(unique);
        if (layer.value("type", std::string()) != "objectgroup" || !layer.contains("objects"))
            continue;
        std::set<std::string> objectNames;
        std::map<std::string, int> counts;
        for (const json& o : layer["objects"]) {
            std::string n = o.value("name", std::string());
            if (n.empty()) n = o.value("class", o.value("type", std::string("object")));
            ++counts[n];
        }
        for (const json& o : layer["objects"]) {
            int id = o.value("id", 0);
            std::string n = o.value("name", std::string());
            if (n.empty()) n = o.value("class", o.value("type", std::string("object")));
            // A repeated name would make a reference ambiguous: such objects carry their id.
            std::string objectName = counts[n] > 1 ? n + " (" + std::to_string(id) + ")" : n;
            paths[id] = m_rootPath + "/" + unique + "/" + objectName;
        }
    }

    json children = json::array();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const json& layer = layers[i];
        m_layer = names[i];
        std::string type = Need(layer, "type", &json::is_string, "a layer type").get<std::string>();
        if (type == "tilelayer")
            children.push_back(TileLayer(layer, names[i]));
        else if (type == "objectgroup")
            children.push_back(ObjectLayer(layer, names[i], paths));
        else
            Fail("layers of type \"" + type + "\" are not supported");
    }
    m_layer.clear();
    return children;
}

json MapReader::TileLayer(const json& layer, const std::string& name) {
    if (layer.contains("encoding") && layer["encoding"] != "csv")
        Fail("tile data must be saved as CSV (not " + layer["encoding"].dump() + ")");
    if (layer.contains("compression") && !layer["compression"].get<std::string>().empty())
        Fail("compressed tile data is not supported");
    int w = Need(layer, "width", &json::is_number_integer, "a whole number").get<int>();
    int h = Need(layer, "height", &json::is_number_integer, "a whole number").get<int>();
    const json& data = Need(layer, "data", &json::is_array, "a list of tile ids");
    if (static_cast<long>(data.size()) != static_cast<long>(w) * h)
        Fail("has " + std::to_string(data.size()) + " tiles, " + std::to_string(w * h) +
             " expected");
    bool collides = false;
    std::string tag, layerName;
    int sortingOrder = 0;
    for (auto& [pname, p] : Properties(layer)) {
        m_property = pname;
        const json& v = p["value"];
        if (pname == "collides" && v.is_boolean()) collides = v.get<bool>();
        else if (pname == "tag" && v.is_string()) tag = v.get<std::string>();
        else if (pname == "layer" && v.is_string()) layerName = v.get<std::string>();
        else if (pname == "sortingOrder" && v.is_number_integer()) sortingOrder = v.get<int>();
        else Fail("unknown property or wrong type");
    }
    m_property.clear();
    if (!layerName.empty() && m_loader.engine().Layers().NameToLayer(layerName) < 0)
        Fail("unknown layer name \"" + layerName + "\"");

    int offsetX = layer.value("x", 0), offsetY = layer.value("y", 0);
    std::vector<char> solid(static_cast<std::size_t>(w * h), 0);
    json tiles = json::array();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            std::uint32_t raw = data[static_cast<std::size_t>(row * w + col)].get<std::uint32_t>();
            std::uint32_t gid = raw & kGidMask;
            if (gid == 0) continue;
            auto it = m_tiles.find(static_cast<int>(gid));
            if (it == m_tiles.end())
                Fail("tile " + std::to_string(gid) + " at column " + std::to_string(col) +
                     ", row " + std::to_string(row) + " is in no tileset");
            bool isSolid = it->second.solid.value_or(collides);
            solid[static_cast<std::size_t>(row * w + col)] = isSolid;
            float x = static_cast<float>(col + offsetX) + 0.5f;
            float y = static_cast<float>(m_mapHeight - 1 - (row + offsetY)) + 0.5f;
            json fields = {{"sprite", it->second.image}, {"sortingOrder", sortingOrder}};
            if (raw & kFlipX) fields["flipX"] = true;
            if (raw & kFlipY) fields["flipY"] = true;
            json tile = {{"name", "tile " + std::to_string(col) + "," + std::to_string(row)},
                         {"position", {x, y, 0}},
                         {"components", {{{"type", "SpriteRenderer"}, {"fields", fields}}}}};
            if (!tag.empty()) tile["tag"] = tag;
            if (!layerName.empty()) tile["layer"] = layerName;
            tiles.push_back(std::move(tile));
        }

    // Few colliders: runs of solid tiles in a row, then runs of equal extent stacked on rows
    // below them merge into one rectangle.
    struct Rect { int col0, col1, row0, row1; };
    std::vector<Rect> rects;
    std::map<std::pair<int, int>, std::size_t> open;  // (col0, col1) -> rect still growing
    for (int row = 0; row < h; ++row) {
        std::map<std::pair<int, int>, std::size_t> next;
        for (int col = 0; col < w;) {
            if (!solid[static_cast<std::size_t>(row * w + col)]) { ++col; continue; }
            int start = col;
            while (col < w && solid[static_cast<std::size_t>(row * w + col)]) ++col;
            auto key = std::make_pair(start, col - 1);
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
    json colliders = json::array();
    for (const Rect& r : rects) {
        float cols = static_cast<float>(r.col1 - r.col0 + 1), rows = static_cast<float>(r.row1 - r.row0 + 1);
        float cx = static_cast<float>(r.col0 + offsetX) + cols / 2;
        float cy = static_cast<float>(m_mapHeight - (r.row1 + offsetY) - 1) + rows / 2;
        colliders.push_back({{"type", "BoxCollider2D"},
                             {"fields", {{"size", {cols, rows}}, {"offset", {cx, cy}}}}});
    }
    json out = {{"name", name}, {"children", tiles}};
    if (!colliders.empty()) {
        json body = {{"name", "Colliders"}, {"components", colliders}};
        if (!tag.empty()) body["tag"] = tag;
        if (!layerName.empty()) body["layer"] = layerName;
        out["children"].push_back(std::move(body));
    }
    if (!layer.value("visible", true)) out["active"] = false;
    return out;
}

json MapReader::ObjectLayer(const json& layer, const std::string& name,
                            const std::map<int, std::string>& paths) {
    json out = {{"name", name}, {"children", json::array()}};
    for (auto& [pname, p] : Properties(layer)) {
        m_property = pname;
        Fail("object layers take no properties; set them on the objects");
    }
    if (!layer.value("visible", true)) out["active"] = false;
    for (const json& object : Need(layer, "objects", &json::is_array, "a list of objects")) {
        out["children"].push_back(Instance(object, paths));
        m_object.clear();
        m_property.clear();
    }
    return out;
}

json MapReader::PropertyValue(const json& p, const std::map<int, std::string>& paths) {
    std::string type = p.value("type", std::string("string"));
    const json& v = p["value"];
    if (type == "object") {
        if (!v.is_number_integer()) Fail("an object property holds an object id");
        int id = v.get<int>();
        if (id == 0) return nullptr;  // Tiled's "no object"
        auto it = paths.find(id);
        if (it == paths.end()) Fail("names object " + std::to_string(id) + ", which the map lacks");
        return "@" + it->second;
    }
    if (type == "file") return Relative(m_file, v.get<std::string>());
    if (type == "color") {
        // Tiled writes #AARRGGBB; the scene files read #RRGGBBAA.
        std::string c = v.get<std::string>();
        if (c.size() == 9 && c[0] == '#') return "#" + c.substr(3) + c.substr(1, 2);
        return c;
    }
    return v;
}

json MapReader::Instance(const json& object, const std::map<int, std::string>& paths) {
    int id = object.value("id", 0);
    m_object = std::to_string(id);
    std::string cls = object.value("class", object.value("type", std::string()));
    std::string name = object.value("name", std::string());
    if (!name.empty()) m_object += " \"" + name + "\"";
    auto props = Properties(object);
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
    std::vector<std::string> rootTypes;
    std::string prefabError;
    {
        json description = json::parse(ReadTextFile(*ResolveAssetPath(m_loader.engine().AssetsDir(),
                                                                      prefab->Path(), prefabError),
                                                     prefabError)
                                           .value_or("{}"),
                                       nullptr, false);
        if (description.is_object() && description.contains("components"))
            for (const json& c : description["components"])
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    rootTypes.push_back(c["type"].get<std::string>());
    }
    const TypeRegistry& registry = m_loader.engine().Registry();

    float px = object.value("x", 0.0f), py = object.value("y", 0.0f);
    float pw = object.value("width", 0.0f), ph = object.value("height", 0.0f);
    if (object.contains("gid")) py -= ph;  // tile objects sit on their bottom edge
    bool point = object.value("point", false);
    float cx = point ? px : px + pw / 2, cy = point ? py : py + ph / 2;
    float wx = cx / static_cast<float>(m_tileWidth);
    float wy = static_cast<float>(m_mapHeight) - cy / static_cast<float>(m_tileHeight);

    std::string leaf = paths.at(id);
    leaf = leaf.substr(leaf.rfind('/') + 1);
    json out = {{"prefab", prefabPath}, {"name", leaf}, {"position", {wx, wy, 0}}};
    if (pw > 0 && ph > 0 && !point)
        out["scale"] = {pw / static_cast<float>(m_tileWidth), ph / static_cast<float>(m_tileHeight), 1};
    if (float r = object.value("rotation", 0.0f); r != 0) out["rotation"] = {0, 0, -r};
    if (!object.value("visible", true)) out["active"] = false;

    std::map<std::string, json> fieldsByType;
    std::map<std::string, std::map<int, json>> lists;  // "Type.field" -> index -> value
    for (auto& [pname, p] : props) {
        m_property = pname;
        json value = PropertyValue(p, paths);
        if (pname == "tag" || pname == "layer" || pname == "active") {
            if (pname == "active" ? !value.is_boolean() : !value.is_string())
                Fail(pname == "active" ? "must be a bool" : "must be a string");
            if (pname == "layer" && m_loader.engine().Layers().NameToLayer(value.get<std::string>()) < 0)
                Fail("unknown layer name \"" + value.get<std::string>() + "\"");
            out[pname] = value;
            continue;
        }
        std::string field = pname, type;
        if (auto dot = field.find('.'); dot != std::string::npos) {
            type = field.substr(0, dot);
            field = field.substr(dot + 1);
        }
        std::optional<int> index;
        if (auto open = field.find('['); open != std::string::npos && field.back() == ']') {
            std::string digits = field.substr(open + 1, field.size() - open - 2);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
                Fail("a list index must be a whole number");
            index = std::stoi(digits);
            field = field.substr(0, open);
        }
        std::string owner;
        for (const std::string& t : rootTypes) {
            const TypeInfo* info = registry.Find(t);
            if (info && info->FindField(field) && (type.empty() || t == type)) {
                owner = t;
                break;
            }
        }
        if (owner.empty())
            Fail(type.empty() ? "no component of prefab \"" + prefabPath + "\" has a field \"" +
                                    field + "\""
                              : "the prefab has no " + type + " with a field \"" + field + "\"");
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
            if (i != expected++) {
                m_property = field + "[" + std::to_string(expected - 1) + "]";
                Fail("a list's items must be numbered from 0 without gaps");
            }
            list.push_back(v);
        }
        fieldsByType[owner][field] = list;
    }
    if (!fieldsByType.empty()) {
        out["components"] = json::array();
        for (auto& [t, f] : fieldsByType) out["components"].push_back({{"type", t}, {"fields", f}});
    }
    return out;
}

}  // namespace

json TiledLevelObjects(SceneLoader& loader, const std::string& relativePath,
                       const std::string& rootPath) {
    return MapReader(loader, relativePath, rootPath).Read();
}

void RegisterTiledLevels(SceneLoader& loader) {
    loader.AddObjectKey("level", [&loader](GameObject& object, const nlohmann::json& value,
                                           FieldContext& ctx) {
        if (!value.is_string()) ctx.Fail("expected the path of a Tiled map (.tmj)");
        std::string path = value.get<std::string>();
        json children;
        try {
            children = TiledLevelObjects(loader, path, object.Path());
        } catch (const SceneError& e) {
            ctx.Fail(e.what());
        }
        return SceneLoader::Expansion{std::move(children), path};
    });
}

}  // namespace lh
