#pragma once
// Loads the scene files (JSON) and prefabs of the assets folder into scene objects.
//
// A scene file: {"objects": [OBJECT, ...]}. An OBJECT:
//   {"name": "Player", "tag": "Player", "layer": "Player", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//    "hidden": false, "dontDestroyOnLoad": false,
//    "components": [{"type": "PlayerController", "enabled": true, "fields": {...}}],
//    "children": [OBJECT, ...]}
// or a prefab instance {"prefab": "prefabs/coin.json", ...} whose keys override the prefab's
// (a component entry of a type the prefab has merges its fields; other entries and children
// are added; two entries of one type on a plain object make two components). A prefab file
// holds one OBJECT. References: "@Root/Child" (from the roots of the file, then of the running
// scene; a scene being loaded in place of the running one sees only the objects that survive
// the load), "@./Child" and "@../Sibling" (from the object holding the field), "@^/Child"
// (from the root of the prefab instance or of the file), each optionally followed by "#Type" to
// pick a component. Objects nest at most 100 deep, prefab instances and levels included; files
// must be regular files and valid JSON (errors say line and column).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.hpp"
#include "platform/core/PrefabAsset.hpp"

namespace lh {

class FieldContext;

/// The scene and prefab loader of one engine.
class SceneLoader : public EngineService {
public:
    /// What the handler of an extra object key may do: build OBJECT descriptions one at a
    /// time, so a level of many thousand tiles never exists as one description in memory.
    class ChildBuilder {
    public:
        virtual ~ChildBuilder() = default;
        /// Builds `desc` (an OBJECT) as the last child of `parent`, the object holding the key
        /// or one built through this call before; `file` names it in messages (empty: the file
        /// being loaded). Throws SceneError naming file, object and field on bad input.
        virtual GameObject& BuildChild(const nlohmann::json& desc, GameObject& parent,
                                       const std::string& file) = 0;
        /// Throws SceneError naming the file, the object holding the key and the key.
        [[noreturn]] virtual void Fail(const std::string& what) = 0;
    };
    /// Handles an extra object key (e.g. "level") of `object`.
    using ObjectKey =
        std::function<void(GameObject& object, const nlohmann::json& value, ChildBuilder& builder)>;

    /// The loader of `engine`, made on first use.
    static SceneLoader& Of(Engine& engine);

    /// Reads "scenes/build.json" in the assets folder: the build list (each scene loads from
    /// its file) and the layer names. False with `error` naming file and entry on failure.
    bool LoadBuildSettings(std::string& error);
    /// Builds the objects of a scene file into the scene being loaded (or the running one).
    /// Returns an error naming file, object and field; empty on success.
    std::string BuildSceneFile(const std::string& relativePath);
    /// Builds objects described by `objects` (an array of OBJECT); `label` names them in
    /// messages. Returns an error, empty on success.
    std::string BuildObjects(const nlohmann::json& objects, const std::string& label,
                             GameObject* parent = nullptr);
    /// The prefab at a path inside the assets folder, read once and cached; null with `error`.
    std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& relativePath, std::string& error);
    /// The description a prefab of this loader was read from; null for other prefabs.
    const nlohmann::json* PrefabDescription(const PrefabAsset& prefab) const;
    /// The file a path names inside the assets folder, as ResolveAssetPath finds it. While a
    /// load runs each answer is remembered: a level's thousands of tiles name a few sprites,
    /// and each resolution walks the whole path through the file system.
    std::optional<std::filesystem::path> ResolveAsset(const std::string& relativePath,
                                                      std::string& error);

    void AddObjectKey(std::string key, ObjectKey handler);
    const ObjectKey* FindObjectKey(const std::string& key) const;
    Engine& engine() { return *m_engine; }

    /// Marks a load as running while it lives (see ResolveAsset); loads may nest.
    class LoadScope;

private:
    struct Resolved {
        std::optional<std::filesystem::path> path;
        std::string error;  // why there is no path
    };

    Engine* m_engine = nullptr;
    int m_loads = 0;  // loads running: a prefab instanced while one is built nests another
    std::unordered_map<std::string, Resolved> m_resolved;  // by relative path, while loading
    std::map<std::string, std::shared_ptr<PrefabAsset>> m_prefabs;
    std::map<std::string, ObjectKey> m_objectKeys;
};

}  // namespace lh
