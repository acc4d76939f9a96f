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
// pick a component.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.hpp"
#include "platform/core/PrefabAsset.hpp"

namespace lh {

class FieldContext;

/// The scene and prefab loader of one engine.
class SceneLoader : public EngineService {
public:
    /// What an extra object key adds: OBJECT descriptions built as children of the object,
    /// with `file` naming them in messages (empty: the file being loaded).
    struct Expansion {
        nlohmann::json children;
        std::string file;
    };
    /// Handles an extra object key (e.g. "level"); Fail through `ctx` on bad input.
    using ObjectKey = std::function<Expansion(GameObject& object, const nlohmann::json& value,
                                              FieldContext& ctx)>;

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

    void AddObjectKey(std::string key, ObjectKey handler);
    const ObjectKey* FindObjectKey(const std::string& key) const;
    Engine& engine() { return *m_engine; }

private:
    Engine* m_engine = nullptr;
    std::map<std::string, std::shared_ptr<PrefabAsset>> m_prefabs;
    std::map<std::string, ObjectKey> m_objectKeys;
};

}  // namespace lh
