#include "platform/scene_io/SceneLoader.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPath.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/JsonText.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneError.hpp"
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

// Objects nested deeper than this are refused: loading, activating, destroying and naming an
// object's path walk the hierarchy recursively, and a file must not be able to exhaust the
// stack (under the address sanitizer's larger frames too). Far beyond any scene of ours.
constexpr int kMaxObjectDepth = 100;
// A parent with more children than this gets a name index when a reference looks below it:
// a level's layer holds thousands of tiles and map objects, each of which may be named.
constexpr int kIndexedChildCount = 16;

/// How many objects `object` sits below the top, itself included (a root is 1); 0 for null.
int DepthOf(const GameObject* object) {
    int depth = 0;
    for (; object; object = object->parent()) ++depth;
    return depth;
}

/// One load: builds detached objects, fills their fields, resolves references, and reports
/// every failure with the file, the object, the component and the field.
class LoadSession final : public FieldContext, public SceneLoader::ChildBuilder {
public:
    /// `parent`: where the roots will go (null: roots of a scene), counted in the depth.
    LoadSession(SceneLoader& loader, std::string label, const GameObject* parent = nullptr)
        : m_loader(loader), m_file(std::move(label)), m_baseDepth(DepthOf(parent)) {
        m_where.file = m_file;
    }

    std::unique_ptr<GameObject> BuildRoot(const json& desc) {
        std::unique_ptr<GameObject> root;
        BuildObject(desc, nullptr, nullptr, &root);
        return root;
    }

    /// Resolves the references; call once every root is built.
    void Finish() {
        // By index: a fix only reads the list, but must not see it move under its feet.
        for (std::size_t i = 0; i < m_defers.size(); ++i) {
            if (!m_defers[i].fix) continue;  // replaced by a later read of the same field
            m_where = m_defers[i].where;
            m_defers[i].fix();
        }
        m_defers.clear();
        m_deferIndex.clear();
    }

    void AddRoot(GameObject* root) {
        m_roots.push_back(root);
        m_rootIndex.clear();
    }
    bool KeepsAcrossLoads(const GameObject& root) const {
        auto it = m_dontDestroy.find(&root);
        return it != m_dontDestroy.end() && it->second;
    }

    /// The message Fail would throw for `what` at the current place.
    std::string Describe(const std::string& what) const {
        std::string msg = m_where.file;
        if (!m_where.object.empty()) msg += ": object \"" + m_where.object + "\"";
        if (!m_where.component.empty()) msg += ": component " + m_where.component;
        if (!m_where.field.empty()) msg += ": field \"" + m_where.field + "\"";
        return msg + ": " + what;
    }

    // FieldContext and ChildBuilder
    [[noreturn]] void Fail(const std::string& what) override { throw SceneError(Describe(what)); }
    GameObject& BuildChild(const json& desc, GameObject& parent, const std::string& file) override;
    Engine& engine() override { return m_loader.engine(); }
    GameObject& Holder() override { return *m_where.holder; }
    void Defer(std::function<void()> fix) override {
        m_deferIndex[{m_component, m_where.field}].push_back(m_defers.size());
        m_defers.push_back({m_where, std::move(fix)});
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
        std::function<void()> fix;  // null once a later read of its field replaced it
    };

    /// Builds `desc` under `parent`; a root (no parent) is handed over through `owned`.
    GameObject& BuildObject(const json& desc, GameObject* parent, GameObject* prefabRoot,
                            std::unique_ptr<GameObject>* owned = nullptr);
    /// `keepName`: a prefab's description applied to an instance the scene file named.
    void ApplyObject(GameObject& o, const json& desc, GameObject* prefabRoot, bool isPrefabBase,
                     bool keepName = false);
    void ApplyComponent(GameObject& o, const json& entry);
    void ReadField(const FieldInfo& f, Component& target, const json& value);
    /// The first child of `parent` named `name`, or null.
    GameObject* ChildNamed(const GameObject& parent, std::string_view name);
    /// What GameObject::FindChild finds, through the name indexes.
    GameObject* FindBelow(GameObject& from, std::string_view path);

    SceneLoader& m_loader;
    std::string m_file;
    Where m_where;
    int m_baseDepth = 0;  // objects above the roots being built
    std::vector<DeferredFix> m_defers;
    // The fixes each component's field asked for, by index into m_defers.
    std::map<std::pair<const Component*, std::string>, std::vector<std::size_t>> m_deferIndex;
    std::vector<GameObject*> m_roots;
    std::map<const GameObject*, GameObject*> m_prefabRootOf;
    std::vector<const PrefabAsset*> m_prefabStack;  // the prefabs being expanded, outermost first
    // Components a prefab gave an instance that its own entries have not merged into yet.
    std::map<const GameObject*, std::vector<Component*>> m_prefabComponents;
    Component* m_component = nullptr;  // the component whose field is being read
    std::map<const GameObject*, bool> m_dontDestroy;
    // Indexes for references, made on first use once everything is built: roots of the file
    // and of the running scene by name (in order), and the children of large parents.
    std::unordered_map<std::string, std::vector<GameObject*>> m_rootIndex;
    std::unordered_map<std::string, std::vector<GameObject*>> m_worldRootIndex;
    bool m_worldRootsIndexed = false;
    std::unordered_map<const GameObject*, std::unordered_map<std::string, GameObject*>>
        m_childIndex;
};

const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys = {
        "name", "tag", "layer", "active", "position", "rotation", "scale", "hidden",
        "dontDestroyOnLoad", "components", "children", "prefab"};
    return keys;
}

GameObject& LoadSession::BuildObject(const json& desc, GameObject* parent, GameObject* prefabRoot,
                                     std::unique_ptr<GameObject>* owned) {
    Where saved = m_where;
    if (!desc.is_object()) Fail("an object description must be a JSON object, found " + JsonKind(desc));
    std::string name = desc.contains("name") && desc["name"].is_string()
                           ? desc["name"].get<std::string>()
                           : std::string("GameObject");
    m_where.object = parent ? parent->Path() + "/" + name : name;
    m_where.component.clear();
    m_where.field.clear();
    if (m_baseDepth + DepthOf(parent) + 1 > kMaxObjectDepth)
        Fail("objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");

    GameObject* object = nullptr;
    if (parent) {
        object = &engine().CreateObject(name, parent);  // parent is detached: nothing runs yet
    } else {
        *owned = engine().NewDetachedObject(name);
        object = owned->get();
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
    return *object;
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
        (*m_loader.FindObjectKey(key))(o, value, *this);
        m_where.field.clear();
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
    if (auto it = m_deferIndex.find({&target, m_where.field}); it != m_deferIndex.end()) {
        for (std::size_t i : it->second) m_defers[i].fix = nullptr;
        m_deferIndex.erase(it);
    }
    m_component = &target;
    f.read(target, value, *this);
    m_component = nullptr;
}

GameObject& LoadSession::BuildChild(const json& desc, GameObject& parent, const std::string& file) {
    std::string outerFile = m_file;
    Where saved = m_where;
    if (!file.empty()) m_where.file = m_file = file + " (in " + outerFile + ")";
    auto root = m_prefabRootOf.find(&parent);
    GameObject& child =
        BuildObject(desc, &parent, root == m_prefabRootOf.end() ? nullptr : root->second);
    m_file = outerFile;
    m_where = saved;
    return child;
}

GameObject* LoadSession::ChildNamed(const GameObject& parent, std::string_view name) {
    if (parent.childCount() <= kIndexedChildCount) {
        for (auto& c : parent.children())
            if (c->name() == name) return c.get();
        return nullptr;
    }
    auto [it, fresh] = m_childIndex.try_emplace(&parent);
    if (fresh)
        for (auto& c : parent.children()) it->second.try_emplace(c->name(), c.get());
    auto found = it->second.find(std::string(name));
    return found == it->second.end() ? nullptr : found->second;
}

GameObject* LoadSession::FindBelow(GameObject& from, std::string_view path) {
    GameObject* at = &from;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part == "..")
            at = at->parent();
        else if (part != ".")
            at = ChildNamed(*at, part);
    }
    return at;
}

GameObject* LoadSession::ResolveObject(std::string_view ref) {
    GameObject& holder = *m_where.holder;
    std::string_view path = ref;
    if (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../"))
        return FindBelow(holder, path);
    if (path == "^" || path.starts_with("^/")) {
        GameObject* root = nullptr;
        if (auto it = m_prefabRootOf.find(&holder); it != m_prefabRootOf.end()) root = it->second;
        if (!root) {
            root = &holder;
            while (root->parent()) root = root->parent();
        }
        return path == "^" ? root : FindBelow(*root, path.substr(2));
    }
    auto slash = path.find('/');
    std::string first(path.substr(0, slash));
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto search = [&](const std::unordered_map<std::string, std::vector<GameObject*>>& index,
                      bool survivorsOnly) -> GameObject* {
        auto named = index.find(first);
        if (named == index.end()) return nullptr;
        for (GameObject* r : named->second) {
            if (survivorsOnly && !engine().SurvivesSceneLoads(*r)) continue;
            if (GameObject* found = slash == std::string_view::npos ? r : FindBelow(*r, rest))
                return found;
        }
        return nullptr;
    };
    if (m_rootIndex.empty())
        for (GameObject* r : m_roots) m_rootIndex[r->name()].push_back(r);
    if (GameObject* found = search(m_rootIndex, false)) return found;
    if (!m_worldRootsIndexed) {
        for (GameObject* r : engine().Roots()) m_worldRootIndex[r->name()].push_back(r);
        m_worldRootsIndexed = true;
    }
    // A scene that replaces the running one may only name the objects that outlive the load;
    // the others are destroyed once it is built and would leave the reference empty.
    return search(m_worldRootIndex, engine().IsBuildingScene());
}

std::shared_ptr<void> LoadSession::LoadAsset(std::type_index type, const std::string& path) {
    const auto* loader = engine().Registry().FindAssetLoader(type);
    if (!loader) Fail("no loader for this kind of asset (\"" + path + "\")");
    std::string error;
    auto full = m_loader.ResolveAsset(path, error);
    if (!full) Fail(error);
    auto asset = (*loader)(full->string(), error);
    if (!asset) Fail("asset \"" + path + "\": " + error);
    return asset;
}

}  // namespace

/// Marks a load as running for as long as it lives: resolved paths are remembered until the
/// outermost load ends, so files changed between loads are seen afresh.
class SceneLoader::LoadScope {
public:
    explicit LoadScope(SceneLoader& loader) : m_loader(loader) { ++m_loader.m_loads; }
    ~LoadScope() {
        if (--m_loader.m_loads == 0) m_loader.m_resolved.clear();
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    SceneLoader& m_loader;
};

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

std::optional<std::filesystem::path> SceneLoader::ResolveAsset(const std::string& relativePath,
                                                                std::string& error) {
    if (m_loads == 0) return ResolveAssetPath(m_engine->AssetsDir(), relativePath, error);
    auto [it, fresh] = m_resolved.try_emplace(relativePath);
    if (fresh) it->second.path = ResolveAssetPath(m_engine->AssetsDir(), relativePath, it->second.error);
    if (!it->second.path) error = it->second.error;
    return it->second.path;
}

const nlohmann::json* SceneLoader::PrefabDescription(const PrefabAsset& prefab) const {
    const auto* read = dynamic_cast<const JsonPrefab*>(&prefab);
    return read ? &read->Description() : nullptr;
}

std::shared_ptr<PrefabAsset> SceneLoader::LoadPrefab(const std::string& relativePath,
                                                     std::string& error) {
    auto full = ResolveAsset(relativePath, error);
    if (!full) return nullptr;
    if (auto it = m_prefabs.find(full->string()); it != m_prefabs.end()) return it->second;
    auto text = ReadTextFile(*full, error);
    if (!text) {
        error = "prefab \"" + relativePath + "\": " + error;
        return nullptr;
    }
    json description;
    if (!JsonText::Parse(*text, description, error)) {
        error = relativePath + ": " + error;
        return nullptr;
    }
    if (!description.is_object()) {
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
    LoadScope scope(*this);
    LoadSession session(*this, label, parent);
    std::vector<std::unique_ptr<GameObject>> roots;
    try {
        for (const json& desc : objects) {
            roots.push_back(session.BuildRoot(desc));
            session.AddRoot(roots.back().get());
        }
        session.Finish();
    } catch (const SceneError& e) {
        return e.what();
    } catch (const std::exception& e) {
        // Not ours (the JSON library's, an allocation's): still said with the place it came from.
        return session.Describe(e.what());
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
    json scene;
    if (!JsonText::Parse(*text, scene, error)) return relativePath + ": " + error;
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
    json settings;
    if (!JsonText::Parse(*text, settings, error)) {
        error = file + ": " + error;
        return false;
    }
    if (!settings.is_object()) {
        error = file + ": not a JSON object";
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
    SceneLoader::LoadScope scope(loader);
    LoadSession session(loader, m_path, parent);
    std::unique_ptr<GameObject> root;
    try {
        root = session.BuildRoot(json{{"prefab", m_path}});
        session.AddRoot(root.get());
        session.Finish();
    } catch (const SceneError& e) {
        Log::Error(std::string("Instantiate: ") + e.what());
        return nullptr;
    } catch (const std::exception& e) {
        Log::Error("Instantiate: " + session.Describe(e.what()));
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
