#include "platform/scene_io/SceneLoader.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneError.hpp"
#include "platform/core/AssetPath.hpp"
#include "platform/scene_io/TiledLevel.hpp"

namespace lh {

namespace {

using nlohmann::json;

/// A prefab read from its file; instantiating it builds a new copy.
class JsonPrefab final : public PrefabAsset {
public:
    JsonPrefab(std::string path, json description)
        : m_path(std::move(path)), m_description(std::move(description)) {}
    GameObject* Instantiate(Engine& engine, GameObject* parent,
                            std::optional<Vector3> position) const override;
    const std::string& Path() const override { return m_path; }
    const json& Description() const { return m_description; }

private:
    std::string m_path;
    json m_description;
};

/// One load: builds detached objects, fills their fields, resolves references, and reports
/// every failure with the file, the object, the component and the field.
class LoadSession final : public FieldContext {
public:
    LoadSession(SceneLoader& loader, std::string label)
        : m_loader(loader), m_file(std::move(label)) {
        m_where.file = m_file;
    }

    std::unique_ptr<GameObject> BuildRoot(const json& desc) {
        auto root = BuildObject(desc, nullptr, nullptr);
        return root;
    }

    /// Resolves the references; call once every root is built.
    void Finish() {
        for (auto& d : m_defers) {
            m_where = d.where;
            d.fix();
        }
        m_defers.clear();
    }

    void AddRoot(GameObject* root) { m_roots.push_back(root); }
    bool KeepsAcrossLoads(const GameObject& root) const {
        auto it = m_dontDestroy.find(&root);
        return it != m_dontDestroy.end() && it->second;
    }

    // FieldContext
    [[noreturn]] void Fail(const std::string& what) override {
        std::string msg = m_where.file;
        if (!m_where.object.empty()) msg += ": object \"" + m_where.object + "\"";
        if (!m_where.component.empty()) msg += ": component " + m_where.component;
        if (!m_where.field.empty()) msg += ": field \"" + m_where.field + "\"";
        throw SceneError(msg + ": " + what);
    }
    Engine& engine() override { return m_loader.engine(); }
    GameObject& Holder() override { return *m_where.holder; }
    void Defer(std::function<void()> fix) override {
        m_defers.push_back({m_where, m_component, std::move(fix)});
    }
    GameObject* ResolveObject(std::string_view ref) override;
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override;
    std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& path) override {
        std::string error;
        auto prefab = m_loader.LoadPrefab(path, error);
        if (!prefab) Fail(error);
        return prefab;
    }

private:
    struct Where {
        std::string file, object, component, field;
        GameObject* holder = nullptr;
    };
    struct DeferredFix {
        Where where;
        const Component* component;  // the component whose field asked for it, or null
        std::function<void()> fix;
    };

    std::unique_ptr<GameObject> BuildObject(const json& desc, GameObject* parent,
                                            GameObject* prefabRoot);
    /// `keepName`: a prefab's description applied to an instance the scene file named.
    void ApplyObject(GameObject& o, const json& desc, GameObject* prefabRoot, bool isPrefabBase,
                     bool keepName = false);
    void ApplyComponent(GameObject& o, const json& entry);
    void ReadField(const FieldInfo& f, Component& target, const json& value);

    SceneLoader& m_loader;
    std::string m_file;
    Where m_where;
    std::vector<DeferredFix> m_defers;
    std::vector<GameObject*> m_roots;
    std::map<const GameObject*, GameObject*> m_prefabRootOf;
    std::vector<const PrefabAsset*> m_prefabStack;  // the prefabs being expanded, outermost first
    // Components a prefab gave an instance that its own entries have not merged into yet.
    std::map<const GameObject*, std::vector<Component*>> m_prefabComponents;
    Component* m_component = nullptr;  // the component whose field is being read
    std::map<const GameObject*, bool> m_dontDestroy;
};

const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys = {
        "name", "tag", "layer", "active", "position", "rotation", "scale", "hidden",
        "dontDestroyOnLoad", "components", "children", "prefab"};
    return keys;
}

std::unique_ptr<GameObject> LoadSession::BuildObject(const json& desc, GameObject* parent,
                                                     GameObject* prefabRoot) {
    Where saved = m_where;
    if (!desc.is_object()) Fail("an object description must be a JSON object, found " + JsonKind(desc));
    std::string name = desc.contains("name") && desc["name"].is_string()
                           ? desc["name"].get<std::string>()
                           : std::string("GameObject");
    m_where.object = parent ? parent->Path() + "/" + name : name;
    m_where.component.clear();
    m_where.field.clear();

    std::unique_ptr<GameObject> owned;
    GameObject* object = nullptr;
    if (parent) {
        object = &engine().CreateObject(name, parent);  // parent is detached: nothing runs yet
    } else {
        owned = engine().NewDetachedObject(name);
        object = owned.get();
    }
    m_where.holder = object;

    if (desc.contains("prefab")) {
        m_where.field = "prefab";
        const json& p = desc["prefab"];
        if (!p.is_string()) Fail("\"prefab\" must be a path, found " + JsonKind(p));
        std::string path = p.get<std::string>();
        // The loader caches a prefab by its resolved file, so identity catches a loop at its
        // first repeat however the path is spelt ("prefabs/a.json", "prefabs/./a.json").
        auto prefab = std::static_pointer_cast<JsonPrefab>(LoadPrefab(path));
        if (std::find(m_prefabStack.begin(), m_prefabStack.end(), prefab.get()) !=
            m_prefabStack.end())
            Fail("prefab \"" + path + "\" includes itself");
        m_where.field.clear();
        std::string outerFile = m_file;
        m_prefabStack.push_back(prefab.get());
        m_where.file = m_file = path == outerFile ? path : path + " (in " + outerFile + ")";
        // The instance's name holds from the start, so messages and paths inside the prefab
        // name the object as the scene file does.
        ApplyObject(*object, prefab->Description(), object, true, desc.contains("name"));
        m_prefabStack.pop_back();
        m_where.file = m_file = outerFile;
        m_where.object = object->Path();
        m_where.holder = object;
        auto& given = m_prefabComponents[object];
        for (auto& c : object->components()) given.push_back(c.get());
        ApplyObject(*object, desc, object, false);
        m_prefabComponents.erase(object);
    } else {
        ApplyObject(*object, desc, prefabRoot ? prefabRoot : (parent ? nullptr : object), false);
    }
    m_where = saved;
    return owned;
}

void LoadSession::ApplyObject(GameObject& o, const json& desc, GameObject* prefabRoot,
                              bool isPrefabBase, bool keepName) {
    if (!desc.is_object()) Fail("an object description must be a JSON object");
    if (isPrefabBase && desc.contains("prefab"))
        Fail("a prefab file holds an object, not another prefab instance");
    if (prefabRoot) m_prefabRootOf[&o] = prefabRoot;
    for (auto& [key, value] : desc.items()) {
        if (ObjectKeys().contains(key) || m_loader.FindObjectKey(key)) continue;
        Fail("unknown key \"" + key + "\"");
    }
    auto field = [&](const char* key) -> const json* {
        if (!desc.contains(key)) return nullptr;
        m_where.field = key;
        return &desc[key];
    };
    if (auto* v = field("name")) {
        std::string n;
        FieldCodec<std::string>::Read(*v, n, *this);
        if (!keepName) o.SetName(n);
    }
    if (auto* v = field("tag")) {
        std::string t;
        FieldCodec<std::string>::Read(*v, t, *this);
        o.SetTag(t);
    }
    if (auto* v = field("layer")) {
        if (v->is_string()) {
            int layer = engine().Layers().NameToLayer(v->get<std::string>());
            if (layer < 0) Fail("unknown layer \"" + v->get<std::string>() + "\"");
            o.SetLayer(layer);
        } else {
            int layer = 0;
            FieldCodec<int>::Read(*v, layer, *this);
            if (layer < 0 || layer > 31) Fail("layer " + std::to_string(layer) + " is outside 0..31");
            o.SetLayer(layer);
        }
    }
    if (auto* v = field("active")) {
        bool a = true;
        FieldCodec<bool>::Read(*v, a, *this);
        o.SetActive(a);
    }
    if (auto* v = field("hidden")) {
        bool h = false;
        FieldCodec<bool>::Read(*v, h, *this);
        o.SetHidden(h);
    }
    if (auto* v = field("position")) {
        Vector3 p;
        FieldCodec<Vector3>::Read(*v, p, *this);
        o.transform().SetLocalPosition(p);
    }
    if (auto* v = field("rotation")) {
        Vector3 r;
        FieldCodec<Vector3>::Read(*v, r, *this);
        o.transform().SetLocalEulerAngles(r);
    }
    if (auto* v = field("scale")) {
        Vector3 s;
        FieldCodec<Vector3>::Read(*v, s, *this);
        o.transform().SetLocalScale(s);
    }
    if (auto* v = field("dontDestroyOnLoad")) {
        bool keep = false;
        FieldCodec<bool>::Read(*v, keep, *this);
        if (keep && o.parent()) Fail("only a root object can survive scene loads");
        m_dontDestroy[&o] = keep;
    }
    m_where.field.clear();
    if (desc.contains("components")) {
        const json& list = desc["components"];
        if (!list.is_array()) {
            m_where.field = "components";
            Fail("expected an array of components, found " + JsonKind(list));
        }
        for (const json& entry : list) ApplyComponent(o, entry);
    }
    for (auto& [key, value] : desc.items()) {
        if (ObjectKeys().contains(key)) continue;
        m_where.field = key;
        SceneLoader::Expansion added = (*m_loader.FindObjectKey(key))(o, value, *this);
        m_where.field.clear();
        if (added.children.is_null()) continue;
        if (!added.children.is_array()) Fail("\"" + key + "\" made no list of objects");
        std::string outerFile = m_file;
        if (!added.file.empty()) m_where.file = m_file = added.file + " (in " + outerFile + ")";
        for (const json& child : added.children) BuildObject(child, &o, prefabRoot);
        m_where.file = m_file = outerFile;
    }
    if (desc.contains("children")) {
        const json& list = desc["children"];
        if (!list.is_array()) {
            m_where.field = "children";
            Fail("expected an array of objects, found " + JsonKind(list));
        }
        for (const json& child : list) BuildObject(child, &o, prefabRoot);
    }
}

void LoadSession::ApplyComponent(GameObject& o, const json& entry) {
    m_where.field.clear();
    m_where.component.clear();
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        Fail("a component needs a \"type\" name");
    std::string typeName = entry["type"].get<std::string>();
    m_where.component = typeName;
    for (auto& [key, value] : entry.items())
        if (key != "type" && key != "enabled" && key != "fields") Fail("unknown key \"" + key + "\"");
    const TypeInfo* info = engine().Registry().Find(typeName);
    if (!info) Fail("unknown component type");
    // A prefab instance's entry of a type its prefab gave it changes that component; any other
    // entry adds one (an object may hold two colliders of one type).
    Component* target = nullptr;
    if (auto it = m_prefabComponents.find(&o); it != m_prefabComponents.end()) {
        auto& given = it->second;
        auto match = std::find_if(given.begin(), given.end(), [&](Component* c) {
            return engine().Registry().Of(*c) == info;
        });
        if (match != given.end()) {
            target = *match;
            given.erase(match);
        }
    }
    if (!target) {
        if (!info->factory) Fail("the type cannot be made from a scene file");
        target = &o.Attach(info->factory());
    }
    if (entry.contains("enabled")) {
        m_where.field = "enabled";
        bool enabled = true;
        FieldCodec<bool>::Read(entry["enabled"], enabled, *this);
        if (auto* b = dynamic_cast<Behaviour*>(target))
            b->SetEnabled(enabled);
        else if (const FieldInfo* f = info->FindField("enabled"))
            ReadField(*f, *target, entry["enabled"]);
        else
            Fail("this component cannot be disabled");
    }
    if (entry.contains("fields")) {
        const json& fields = entry["fields"];
        if (!fields.is_object()) {
            m_where.field = "fields";
            Fail("expected an object of field values, found " + JsonKind(fields));
        }
        for (auto& [name, value] : fields.items()) {
            m_where.field = name;
            const FieldInfo* f = info->FindField(name);
            if (!f) Fail("unknown field");
            ReadField(*f, *target, value);
        }
    }
    m_where.field.clear();
    m_where.component.clear();
}

void LoadSession::ReadField(const FieldInfo& f, Component& target, const json& value) {
    // An instance that sets a field its prefab set too replaces the value: the prefab's pending
    // fixes point into storage the new read may have reallocated, so they must not run.
    std::erase_if(m_defers, [&](const DeferredFix& d) {
        return d.component == &target && d.where.field == m_where.field;
    });
    m_component = &target;
    f.read(target, value, *this);
    m_component = nullptr;
}

GameObject* LoadSession::ResolveObject(std::string_view ref) {
    GameObject& holder = *m_where.holder;
    std::string path(ref);
    if (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../"))
        return holder.FindChild(path);
    if (path == "^" || path.starts_with("^/")) {
        GameObject* root = nullptr;
        if (auto it = m_prefabRootOf.find(&holder); it != m_prefabRootOf.end()) root = it->second;
        if (!root) {
            root = &holder;
            while (root->parent()) root = root->parent();
        }
        return path == "^" ? root : root->FindChild(path.substr(2));
    }
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    auto search = [&](const std::vector<GameObject*>& roots, bool survivorsOnly) -> GameObject* {
        for (GameObject* r : roots) {
            if (r->name() != first) continue;
            if (survivorsOnly && !engine().SurvivesSceneLoads(*r)) continue;
            GameObject* found =
                slash == std::string::npos ? r : r->FindChild(path.substr(slash + 1));
            if (found) return found;
        }
        return nullptr;
    };
    if (GameObject* found = search(m_roots, false)) return found;
    // A scene that replaces the running one may only name the objects that outlive the load;
    // the others are destroyed once it is built and would leave the reference empty.
    return search(engine().Roots(), engine().IsBuildingScene());
}

std::shared_ptr<void> LoadSession::LoadAsset(std::type_index type, const std::string& path) {
    const auto* loader = engine().Registry().FindAssetLoader(type);
    if (!loader) Fail("no loader for this kind of asset (\"" + path + "\")");
    std::string error;
    auto full = ResolveAssetPath(engine().AssetsDir(), path, error);
    if (!full) Fail(error);
    auto asset = (*loader)(full->string(), error);
    if (!asset) Fail("asset \"" + path + "\": " + error);
    return asset;
}

}  // namespace

SceneLoader& SceneLoader::Of(Engine& engine) {
    SceneLoader& loader = engine.Service<SceneLoader>();
    if (!loader.m_engine) {
        loader.m_engine = &engine;
        RegisterTiledLevels(loader);
    }
    return loader;
}

void SceneLoader::AddObjectKey(std::string key, ObjectKey handler) {
    m_objectKeys[std::move(key)] = std::move(handler);
}

const SceneLoader::ObjectKey* SceneLoader::FindObjectKey(const std::string& key) const {
    auto it = m_objectKeys.find(key);
    return it == m_objectKeys.end() ? nullptr : &it->second;
}

std::shared_ptr<PrefabAsset> SceneLoader::LoadPrefab(const std::string& relativePath,
                                                     std::string& error) {
    auto full = ResolveAssetPath(m_engine->AssetsDir(), relativePath, error);
    if (!full) return nullptr;
    if (auto it = m_prefabs.find(full->string()); it != m_prefabs.end()) return it->second;
    auto text = ReadTextFile(*full, error);
    if (!text) {
        error = "prefab \"" + relativePath + "\": " + error;
        return nullptr;
    }
    json description = json::parse(*text, nullptr, false);
    if (description.is_discarded() || !description.is_object()) {
        error = relativePath + ": not a valid prefab (expected one JSON object)";
        return nullptr;
    }
    auto prefab = std::make_shared<JsonPrefab>(relativePath, std::move(description));
    m_prefabs[full->string()] = prefab;
    return prefab;
}

std::string SceneLoader::BuildObjects(const json& objects, const std::string& label,
                                      GameObject* parent) {
    if (!objects.is_array()) return label + ": \"objects\" must be an array";
    LoadSession session(*this, label);
    std::vector<std::unique_ptr<GameObject>> roots;
    try {
        for (const json& desc : objects) {
            roots.push_back(session.BuildRoot(desc));
            session.AddRoot(roots.back().get());
        }
        session.Finish();
    } catch (const SceneError& e) {
        return e.what();
    }
    for (auto& r : roots) {
        GameObject* root = r.get();
        bool keep = session.KeepsAcrossLoads(*root);
        m_engine->AddToWorld(std::move(r), parent);
        if (keep) m_engine->DontDestroyOnLoad(*root);
    }
    return {};
}

std::string SceneLoader::BuildSceneFile(const std::string& relativePath) {
    std::string error;
    auto full = ResolveAssetPath(m_engine->AssetsDir(), relativePath, error);
    if (!full) return error;
    auto text = ReadTextFile(*full, error);
    if (!text) return error;
    json scene = json::parse(*text, nullptr, false);
    if (scene.is_discarded()) return relativePath + ": not valid JSON";
    if (!scene.is_object() || !scene.contains("objects"))
        return relativePath + ": a scene file is an object with an \"objects\" array";
    for (auto& [key, value] : scene.items())
        if (key != "objects") return relativePath + ": unknown key \"" + key + "\"";
    return BuildObjects(scene["objects"], relativePath);
}

bool SceneLoader::LoadBuildSettings(std::string& error) {
    const std::string file = "scenes/build.json";
    auto full = ResolveAssetPath(m_engine->AssetsDir(), file, error);
    if (!full) return false;
    auto text = ReadTextFile(*full, error);
    if (!text) return false;
    json settings = json::parse(*text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        error = file + ": not valid JSON";
        return false;
    }
    std::vector<SceneEntry> scenes;
    if (!settings.contains("scenes") || !settings["scenes"].is_array()) {
        error = file + ": \"scenes\" must be an array";
        return false;
    }
    for (std::size_t i = 0; i < settings["scenes"].size(); ++i) {
        const json& s = settings["scenes"][i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            !s.contains("file") || !s["file"].is_string()) {
            error = file + ": scene " + std::to_string(i) + " needs a \"name\" and a \"file\"";
            return false;
        }
        std::string sceneFile = s["file"].get<std::string>();
        scenes.push_back(SceneEntry{s["name"].get<std::string>(), [this, sceneFile](Engine&) {
                                        return BuildSceneFile(sceneFile);
                                    }});
    }
    // Everything is checked before anything changes, so a broken file keeps the settings in use.
    std::vector<std::pair<int, std::string>> layerNames;
    if (settings.contains("layers")) {
        const json& layers = settings["layers"];
        if (!layers.is_object()) {
            error = file + ": \"layers\" must map names to indices";
            return false;
        }
        for (auto& [name, index] : layers.items()) {
            // Read wide: a narrowing read would wrap 4294967304 onto layer 8.
            if (!index.is_number_integer() || index.get<long long>() < 0 ||
                index.get<long long>() >= LayerTable::kCount) {
                error = file + ": layer \"" + name + "\" needs an index from 0 to 31";
                return false;
            }
            layerNames.emplace_back(index.get<int>(), name);
        }
    }
    for (auto& [key, value] : settings.items())
        if (key != "scenes" && key != "layers") {
            error = file + ": unknown key \"" + key + "\"";
            return false;
        }
    for (auto& [index, name] : layerNames) m_engine->Layers().SetName(index, name);
    m_engine->SetBuildList(std::move(scenes));
    return true;
}

namespace {

GameObject* JsonPrefab::Instantiate(Engine& engine, GameObject* parent,
                                    std::optional<Vector3> position) const {
    SceneLoader& loader = SceneLoader::Of(engine);
    LoadSession session(loader, m_path);
    std::unique_ptr<GameObject> root;
    try {
        root = session.BuildRoot(json{{"prefab", m_path}});
        session.AddRoot(root.get());
        session.Finish();
    } catch (const SceneError& e) {
        Log::Error(std::string("Instantiate: ") + e.what());
        return nullptr;
    }
    GameObject* object = root.get();
    // Placed before it joins the world, so Awake already sees where it stands.
    if (position)
        object->transform().SetLocalPosition(
            parent ? parent->transform().InverseTransformPoint(*position) : *position);
    engine.AddToWorld(std::move(root), parent);
    return object;
}

}  // namespace

}  // namespace lh
