#pragma once
// The running engine: objects, scenes, the frame, time, routines, delayed calls and services.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Device.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/LayerTable.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class Device;
class DelayedCalls;
class RoutineScheduler;

/// A scene as the game sees it: its name and build index (-1 for a scene made in code that is
/// not in the build list).
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    int handle = 0;  ///< distinguishes two loads of the same scene
    bool IsValid() const { return handle != 0; }
};

/// Builds the objects of a scene with Engine::CreateObject; returns an error text, empty on
/// success. Objects it creates are not live until the whole scene is built.
using SceneBuilder = std::function<std::string(Engine&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

/// Progress of an asynchronous scene load.
struct AsyncOperation {
    float progress = 0;  ///< 0 until the load is carried out, then 1
    bool isDone = false;
};

/// The places in the frame where engine services (physics, input, tweens, drawing) run.
enum class FramePhase {
    Input,        ///< first: platform events become input state
    PhysicsStep,  ///< in each fixed step, after FixedUpdate: step the world, deliver contacts
    Timers,       ///< after delayed calls and routines: tweens
    EndOfFrame,   ///< after destroyed objects went and a scene load was carried out
    Draw,         ///< last (desktop only)
};

/// Base of per-engine services and of the class-wide state of the system's classes.
class EngineService {
public:
    virtual ~EngineService() = default;
};

/// One engine: everything the game touches from the main thread.
class Engine {
public:
    struct Options {
        std::filesystem::path assetsDir;     ///< where scene, prefab and level paths resolve
        std::unique_ptr<Device> device;      ///< null: a default device
        std::unique_ptr<PreferenceStore> prefs;  ///< null: an in-memory store
    };

    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine most recently made and not yet destroyed; what the static accessors use.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // --- the frame ----------------------------------------------------------------------------
    /// Runs one frame of `unscaledDelta` seconds (clamped to maximumDeltaTime).
    void Tick(float unscaledDelta);
    /// Runs `frames` frames of `unscaledDelta` seconds each.
    void Run(int frames, float unscaledDelta = 1.0f / 60.0f);
    /// Runs whole frames until at least `seconds` of unscaled time passed.
    void RunFor(float seconds, float unscaledDelta = 1.0f / 60.0f);
    TimeState& time() { return m_time; }
    const TimeState& time() const { return m_time; }
    /// Wall clock used for realtimeSinceStartup; headless runs replace it so runs repeat.
    void SetRealClock(std::function<double()> secondsSinceStart);

    // --- objects ------------------------------------------------------------------------------
    /// A new active object. While a scene is being built it joins that scene and goes live with
    /// it; otherwise it joins the active scene and is live at once.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// A new object outside the world: no callbacks run until AddToWorld. Loaders fill
    /// fields and references first, so Awake sees a complete object.
    std::unique_ptr<GameObject> NewDetachedObject(std::string name);
    /// Puts a detached tree into the world under `parent` (null: a root), like CreateObject.
    GameObject& AddToWorld(std::unique_ptr<GameObject> root, GameObject* parent = nullptr);
    /// Destroys at the end of this frame: OnDisable (when live), then OnDestroy, then removal.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Destroys after `delay` seconds of game time.
    void Destroy(GameObject& object, float delay);
    /// Keeps a root object (or the root above it) alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);
    bool SurvivesSceneLoads(const GameObject& object) const;

    /// Active object by name or by path from a root ("Canvas/Panel/Button").
    GameObject* Find(std::string_view nameOrPath) const;
    /// Any object, active or not, by path from a root.
    GameObject* FindIncludingInactive(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    /// Roots of the active scene, then those that survive scene loads.
    std::vector<GameObject*> Roots() const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : Roots())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* root : Roots())
            for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }

    // --- scenes -------------------------------------------------------------------------------
    void SetBuildList(std::vector<SceneEntry> scenes);
    const std::vector<SceneEntry>& BuildList() const { return m_buildList; }
    int SceneCountInBuildSettings() const { return static_cast<int>(m_buildList.size()); }
    /// Requests a load, carried out at the end of the frame. An unknown scene logs an error and
    /// changes nothing (returns false).
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    /// As LoadScene, one frame later; the operation reports when it is done.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    /// Loads now, outside any frame: the runner's first scene, and tests. False on failure.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view name);
    /// Makes an empty active scene with this name (tests and tools that build objects in code).
    void NewScene(std::string name);
    const SceneInfo& ActiveScene() const { return m_activeScene; }
    /// Called after a new scene became active, with the old and the new scene.
    int OnActiveSceneChanged(std::function<void(const SceneInfo&, const SceneInfo&)> handler);
    void RemoveActiveSceneChanged(int subscription);
    bool IsBuildingScene() const { return m_building != nullptr; }

    // --- services -----------------------------------------------------------------------------
    /// The engine's single T, made on first use. Holds engine services and the class-wide
    /// state of the system's classes, so a new engine starts fresh.
    template <class T>
    T& Service() {
        auto it = m_services.find(typeid(T));
        if (it == m_services.end()) {
            auto owned = std::make_unique<T>();
            T& ref = *owned;
            m_serviceOrder.push_back(typeid(T));
            m_services.emplace(typeid(T), std::move(owned));
            return ref;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindService() const {
        auto it = m_services.find(typeid(T));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Adds a step to a phase of the frame; lower `order` runs first. Returns an id.
    int AddPhaseHook(FramePhase phase, std::function<void()> hook, int order = 0);
    void RemovePhaseHook(int id);

    TypeRegistry& Registry() { return m_registry; }
    LayerTable& Layers() { return m_layers; }
    const LayerTable& Layers() const { return m_layers; }
    Device& device() { return *m_device; }
    PreferenceStore& prefs() { return *m_prefs; }
    void SetPrefs(std::unique_ptr<PreferenceStore> prefs);
    const std::filesystem::path& AssetsDir() const { return m_assetsDir; }
    void SetAssetsDir(std::filesystem::path dir) { m_assetsDir = std::move(dir); }

    RoutineScheduler& routines() { return *m_routines; }
    DelayedCalls& delayedCalls() { return *m_delayed; }

private:
    friend class GameObject;
    friend class Behaviour;
    struct Building;
    struct PendingLoad {
        int buildIndex = -1;
        int framesToWait = 0;
        std::shared_ptr<AsyncOperation> op;
    };
    struct PhaseHook {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> hook;
    };

    // lifecycle plumbing used by GameObject and Behaviour
    void OnAttached(GameObject& object, Component& component);
    void ObjectBecameActive(GameObject& object);   // a subtree turned active in hierarchy
    void ObjectBecameInactive(GameObject& object); // a subtree turned inactive in hierarchy
    void BehaviourBecameLive(Behaviour& b);
    void BehaviourStoppedLive(Behaviour& b, bool objectInactive);
    void ActivateTree(GameObject& object);
    void DeactivateTree(GameObject& object);
    void AddRoot(std::unique_ptr<GameObject> root);
    void EnterWorld(GameObject& root, int sceneHandle);
    std::unique_ptr<GameObject> TakeRoot(GameObject& root);
    GameObject* FindInRoots(std::string_view path, bool activeOnly) const;

    void RunPhase(FramePhase phase);
    void RunStarts();
    void RunFixedSteps();
    void RunBehaviours(unsigned hook);
    void ProcessDestroys();
    void DestroyTreeNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void ProcessPendingLoad();
    bool CarryOutLoad(int buildIndex);
    int IndexOf(std::string_view name) const;
    void CompactLists();

    TimeState m_time;
    std::function<double()> m_realClock;
    double m_realStart = 0;
    TypeRegistry m_registry;
    LayerTable m_layers;
    std::filesystem::path m_assetsDir;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<DelayedCalls> m_delayed;

    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::vector<Behaviour*> m_updateList, m_fixedList, m_lateList;
    std::vector<Ref<Behaviour>> m_startQueue;
    std::vector<Ref<GameObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<std::pair<Ref<GameObject>, double>> m_timedDestroys;
    bool m_listsDirty = false;

    std::vector<SceneEntry> m_buildList;
    SceneInfo m_activeScene;
    int m_nextSceneHandle = 1;
    std::unique_ptr<Building> m_building;
    std::optional<PendingLoad> m_pendingLoad;
    std::vector<std::pair<int, std::function<void(const SceneInfo&, const SceneInfo&)>>>
        m_sceneChanged;
    int m_nextSubscription = 1;

    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> m_services;
    std::vector<std::type_index> m_serviceOrder;
    std::vector<PhaseHook> m_hooks;
    int m_nextHookId = 1;

    Engine* m_previous = nullptr;
    static Engine* s_current;
};

}  // namespace lh
