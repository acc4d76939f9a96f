/*
 * Runs the game frame by frame and owns the objects, scenes and callbacks a frame works on. Tick
 * advances the clocks, then goes through starts, fixed steps, updates, delayed calls, routines,
 * late updates, removals and a requested scene load, with phase hooks in between. Objects come in
 * through CreateObject or AddToWorld, get Awake and OnEnable once active in the hierarchy, and
 * then queue for Start. Destroy and LoadScene record a request that Tick carries out after the
 * update passes. The update lists hold plain pointers, so behaviours must leave them before their
 * memory is freed.
 */
#include "platform/core/Engine.hpp"

#include <algorithm>
#include <chrono>

#include "platform/core/DelayedCalls.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/RoutineScheduler.hpp"

namespace lh {

namespace {
constexpr int kSurvivorScene = -1;       // scene handle of objects that survive scene loads
constexpr double kStepEpsilon = 1e-9;    // seconds; lets 0.02 s of float frames make a step
}  // namespace

Engine* Engine::s_current = nullptr;

/// The scene being built: its objects stay out of the world until it is complete.
struct Engine::Building {
    // Already the new scene's final handle, so objects created during the build need no
    // renumbering when the scene goes live.
    int handle;
    // Owns the staged roots; dropping the Building after a failed build frees them all.
    std::vector<std::unique_ptr<GameObject>> roots;
};

Engine::Engine() : Engine(Options{}) {}

// Members are initialised in the order the header declares them, so m_time and m_registry exist
// before the scheduler and the delayed calls that are constructed from them.
Engine::Engine(Options options)
    : m_assetsDir(std::move(options.assetsDir)),
      m_device(options.device ? std::move(options.device)
                              : std::make_unique<Device>(DeviceSettings{})),
      m_prefs(options.prefs ? std::move(options.prefs)
                            : std::make_unique<MemoryPreferenceStore>()),
      m_routines(std::make_unique<RoutineScheduler>(m_time)),
      m_delayed(std::make_unique<DelayedCalls>(m_time, m_registry)) {
    auto start = std::chrono::steady_clock::now();
    m_realClock = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Handles count up from 1, which leaves 0 to mean "no scene" in IsValid and AddRoot.
    m_activeScene = SceneInfo{"", -1, m_nextSceneHandle++};
    // Live engines form a chain through m_previous, newest first, so destroying this one can make
    // the one before it current again.
    m_previous = s_current;
    s_current = this;
}

Engine::~Engine() {
    // Objects go first, with their callbacks, while the services they use still exist.
    std::vector<GameObject*> roots;
    // DestroyTreeNow takes each root out of m_roots, so the loop below must walk a separate list.
    for (auto& r : m_roots) roots.push_back(r.get());
    for (GameObject* r : roots) DestroyTreeNow(*r);
    m_roots.clear();
    m_updateList.clear();
    m_fixedList.clear();
    m_lateList.clear();
    m_routines.reset();
    m_delayed.reset();
    // Services go in reverse order of creation. One that requests another in its constructor is
    // registered after it, and so is destroyed while the other still exists.
    for (auto it = m_serviceOrder.rbegin(); it != m_serviceOrder.rend(); ++it)
        m_services.erase(*it);
    // Unlink from the chain of live engines wherever this one sits, so that no engine made
    // after it keeps pointing at it once it is gone.
    if (s_current == this) {
        s_current = m_previous;
    } else {
        // With engines A, B and C made in that order, destroying B finds C, whose m_previous is B,
        // and links C to A.
        for (Engine* e = s_current; e; e = e->m_previous)
            if (e->m_previous == this) {
                e->m_previous = m_previous;
                break;
            }
    }
}

Engine& Engine::Current() {
    if (!s_current) {
        Log::Error("no engine is running");
        throw std::logic_error("no engine is running");
    }
    return *s_current;
}

Engine* Engine::CurrentOrNull() { return s_current; }

void Engine::SetRealClock(std::function<double()> secondsSinceStart) {
    // The function must be callable: it is used on the next line and again in each Tick.
    m_realClock = std::move(secondsSinceStart);
    m_time.realtimeSinceStartup = m_realClock();
}

void Engine::SetPrefs(std::unique_ptr<PreferenceStore> prefs) {
    // Null falls back to an in-memory store, so prefs() has an object to return. The old store is
    // destroyed here, which ends references to it.
    m_prefs = prefs ? std::move(prefs) : std::make_unique<MemoryPreferenceStore>();
}

// --- the frame --------------------------------------------------------------------------------

void Engine::Tick(float unscaledDelta) {
    // A negative delta becomes 0 and a long stall is cut to maximumDeltaTime, which also limits
    // how many fixed steps one frame has to catch up on.
    float dt = std::clamp(unscaledDelta, 0.0f, m_time.maximumDeltaTime);
    ++m_time.frameCount;
    m_time.unscaledDeltaTime = dt;
    // Game time is scaled and unscaled time is not: a 0.1 s frame at timeScale 0.5 adds 0.05 to
    // time and 0.1 to unscaledTime. At timeScale 0, Update still runs but no new fixed steps fall
    // due.
    m_time.deltaTime = dt * m_time.timeScale;
    m_time.unscaledTime += dt;
    m_time.time += m_time.deltaTime;
    m_time.realtimeSinceStartup = m_realClock();

    RunPhase(FramePhase::Input);
    // Starts come before the update passes because RunBehaviours skips whatever has not started; a
    // behaviour queued last frame thus gets its first updates in this one.
    RunStarts();
    RunFixedSteps();
    RunBehaviours(Behaviour::kHookUpdate);
    m_delayed->Step();
    m_routines->Step();
    // Destroy just marks and queues, so no callback can change m_timedDestroys while this loop
    // walks it. Resetting the reference flags the entry for the erase below.
    for (auto& [object, due] : m_timedDestroys)
        if (object && m_time.time + 1e-6 >= due) {
            Destroy(*object);
            object.Reset();
        }
    // This also drops entries whose object went away before its time was due.
    std::erase_if(m_timedDestroys, [](auto& d) { return !d.first; });
    RunPhase(FramePhase::Timers);
    RunBehaviours(Behaviour::kHookLateUpdate);
    // Removal and scene loads wait until the update passes are over, so that they do not shrink a
    // list RunBehaviours is walking. Destroys come first, so the load starts with that queue
    // empty.
    ProcessDestroys();
    ProcessPendingLoad();
    RunPhase(FramePhase::EndOfFrame);
    RunPhase(FramePhase::Draw);
}

void Engine::Run(int frames, float unscaledDelta) {
    for (int i = 0; i < frames; ++i) Tick(unscaledDelta);
}

void Engine::RunFor(float seconds, float unscaledDelta) {
    // Time is counted after Tick's clamp. With maximumDeltaTime at 0.25, a call for 1 second with
    // a delta of 0.5 takes four frames, not two. The delta must be above 0 for the loop to end.
    double end = m_time.unscaledTime + seconds - 1e-9;
    while (m_time.unscaledTime < end) Tick(unscaledDelta);
}

void Engine::RunStarts() {
    // Taking the queue first means that behaviours which become live inside a Start go into a
    // fresh queue and start next frame.
    auto queue = std::move(m_startQueue);
    m_startQueue.clear();
    for (auto& ref : queue) {
        Behaviour* b = ref.Get();
        // A behaviour switched on, off and on again before its first frame is queued twice;
        // m_started makes the second entry do nothing.
        if (!b || b->m_started || b->m_destroyed) continue;
        if (!b->m_live) {
            // Became live and stopped again before its first frame: it starts when live again.
            continue;
        }
        // Set before the call, so a Start that disables and re-enables its own behaviour does not
        // queue it again.
        b->m_started = true;
        b->Start();
    }
}

void Engine::RunFixedSteps() {
    const double step = m_time.fixedDeltaTime;
    // Runs as many whole steps as game time is ahead of fixedTime and carries the rest over. With
    // a step of 0.02 and frames of 1/60 s, the first frame runs none (0.0167) and the second runs
    // one (0.0333), leaving 0.0133. fixedDeltaTime must be above 0, or the loop would not end.
    while (m_time.time - m_time.fixedTime + kStepEpsilon >= step) {
        m_time.fixedTime += step;
        m_time.inFixedStep = true;
        RunBehaviours(Behaviour::kHookFixedUpdate);
        RunPhase(FramePhase::PhysicsStep);
        m_time.inFixedStep = false;
    }
}

void Engine::RunBehaviours(unsigned hook) {
    // Any value other than the update and fixed update hooks selects the late list, so callers
    // must pass exactly one of the three flags.
    auto& list = hook == Behaviour::kHookUpdate  ? m_updateList
                 : hook == Behaviour::kHookFixedUpdate ? m_fixedList
                                                     : m_lateList;
    const std::size_t n = list.size();  // behaviours added during the pass wait a frame
    // A scene replaced from inside the pass (LoadSceneNow, NewScene) shrinks the list.
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        // Access is by index because a callback may attach behaviours, and the push_back can move
        // the list's storage.
        Behaviour* b = list[i];
        // Checked at the moment of the call, so a behaviour disabled or destroyed earlier in this
        // same pass is passed over.
        if (!b || !b->m_live || !b->m_started || b->m_destroyed) continue;
        if (hook == Behaviour::kHookUpdate)
            b->Update();
        else if (hook == Behaviour::kHookFixedUpdate)
            b->FixedUpdate();
        else
            b->LateUpdate();
    }
}

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook, int order) {
    int id = m_nextHookId++;
    PhaseHook h{id, phase, order, std::move(hook)};
    // Keeps m_hooks sorted by phase, then order. upper_bound puts a newcomer behind its equals:
    // with orders 0, 0 and 5 in a phase, another 0 lands just before the 5, so ties run in the
    // order they were added.
    auto at = std::upper_bound(m_hooks.begin(), m_hooks.end(), h, [](auto& a, auto& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    m_hooks.insert(at, std::move(h));
    return id;
}

void Engine::RemovePhaseHook(int id) {
    std::erase_if(m_hooks, [id](auto& h) { return h.id == id; });
}

void Engine::RunPhase(FramePhase phase) {
    if (m_hooks.empty()) return;
    // Copy: a hook may add or remove hooks.
    std::vector<std::function<void()>> run;
    // The sorted order carries over to the copy. A hook removed by an earlier one in this run is
    // still called once more, and one added now waits for the next run of the phase.
    for (auto& h : m_hooks)
        if (h.phase == phase) run.push_back(h.hook);
    for (auto& f : run) f();
}

// --- objects and lifecycle ---------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& object = *owned;
    // A child takes over its parent's scene and world state. Under a detached or staged parent it
    // stays outside the world and gets no callbacks until the whole tree enters.
    if (parent) {
        owned->m_parent = parent;
        owned->m_sceneHandle = parent->m_sceneHandle;
        owned->m_inWorld = parent->m_inWorld;
        parent->m_children.push_back(std::move(owned));
        if (object.m_inWorld && parent->m_activeInHierarchy) ActivateTree(object);
        return object;
    }
    // During a build the object is stored with m_inWorld left as it was created, and CarryOutLoad
    // later enters and activates it with the rest of the scene.
    if (m_building) {
        owned->m_sceneHandle = m_building->handle;
        m_building->roots.push_back(std::move(owned));
        return object;
    }
    owned->m_sceneHandle = m_activeScene.handle;
    owned->m_inWorld = true;
    m_roots.push_back(std::move(owned));
    ActivateTree(object);
    return object;
}

std::unique_ptr<GameObject> Engine::NewDetachedObject(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

GameObject& Engine::AddToWorld(std::unique_ptr<GameObject> root, GameObject* parent) {
    // The root must not be null. The reference is taken first because ownership moves away below,
    // while the object itself stays at the same address.
    GameObject& object = *root;
    if (parent) {
        root->m_parent = parent;
        parent->m_children.push_back(std::move(root));
        object.transform().WorldMoved();
        // The tree then enters the world together with its ancestor, since EnterWorld goes down
        // through all children.
        if (!parent->m_inWorld) return object;
        // Registration must come before activation: the components get OnAttached and their places
        // in the update lists first, and ActivateTree then runs Awake and OnEnable.
        EnterWorld(object, parent->m_sceneHandle);
        if (parent->m_activeInHierarchy && object.m_activeSelf) ActivateTree(object);
        return object;
    }
    if (m_building) {
        root->m_sceneHandle = m_building->handle;
        m_building->roots.push_back(std::move(root));
        return object;
    }
    m_roots.push_back(std::move(root));
    EnterWorld(object, m_activeScene.handle);
    if (object.m_activeSelf) ActivateTree(object);
    return object;
}

void Engine::EnterWorld(GameObject& root, int sceneHandle) {
    // Registers behaviours only: nothing below is active in the hierarchy yet.
    auto enter = [&](auto&& self, GameObject& o) -> void {
        o.m_inWorld = true;
        o.m_sceneHandle = sceneHandle;
        for (auto& c : o.m_components) {
            c->OnAttached();
            OnAttached(o, *c);
        }
        // Parents register before their children, which also sets the order in which their updates
        // run.
        for (auto& c : o.m_children) self(self, *c);
    };
    enter(enter, root);
}

void Engine::AddRoot(std::unique_ptr<GameObject> root) {
    // A root that is already in the world skips the staging area even during a build, since it
    // belongs to the running game.
    if (!root->m_inWorld && m_building) {
        root->m_sceneHandle = m_building->handle;
        m_building->roots.push_back(std::move(root));
        return;
    }
    // A handle that is already set is kept, so a surviving object stays a survivor when it becomes
    // a root.
    if (root->m_sceneHandle == 0) root->m_sceneHandle = m_activeScene.handle;
    m_roots.push_back(std::move(root));
}

std::unique_ptr<GameObject> Engine::TakeRoot(GameObject& root) {
    // Hands ownership to the caller, or returns null if the object is not in that list. The live
    // roots are searched first, then those of a scene being built.
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& from) -> std::unique_ptr<GameObject> {
        auto it = std::find_if(from.begin(), from.end(), [&](auto& r) { return r.get() == &root; });
        if (it == from.end()) return nullptr;
        auto owned = std::move(*it);
        from.erase(it);
        return owned;
    };
    if (auto owned = take(m_roots)) return owned;
    if (m_building) return take(m_building->roots);
    return nullptr;
}

void Engine::OnAttached(GameObject& object, Component& component) {
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b) return;
    // Each call appends, so a component must be attached just once or it would be updated twice
    // per frame.
    if (b->m_hooks & Behaviour::kHookUpdate) m_updateList.push_back(b);
    if (b->m_hooks & Behaviour::kHookFixedUpdate) m_fixedList.push_back(b);
    if (b->m_hooks & Behaviour::kHookLateUpdate) m_lateList.push_back(b);
    // On an inactive object Awake is put off until ActivateTree reaches it.
    if (!object.m_activeInHierarchy) return;
    if (!b->m_awoken) {
        // Set before the call, so that if Awake switches its object off and on, ActivateTree does
        // not run it a second time.
        b->m_awoken = true;
        b->Awake();
    }
    // All conditions are read again because Awake may have disabled the behaviour, deactivated the
    // object or already made the behaviour live.
    if (b->m_enabled && object.m_activeInHierarchy && !b->m_live && !b->m_destroyed)
        BehaviourBecameLive(*b);
}

void Engine::BehaviourBecameLive(Behaviour& b) {
    b.m_live = true;
    // Start happens once in a lifetime, so a behaviour that has already started gets just OnEnable
    // when it comes back.
    if (!b.m_started) m_startQueue.push_back(Ref<Behaviour>(&b));
    b.OnEnable();
}

void Engine::BehaviourStoppedLive(Behaviour& b, bool objectInactive) {
    b.m_live = false;
    // Disabling a behaviour alone leaves its routines running; they stop when its object goes
    // inactive or it is destroyed.
    if (objectInactive) m_routines->StopAll(b);
    b.OnDisable();
}

void Engine::ActivateTree(GameObject& root) {
    // Flags first, for the whole subtree, so OnEnable sees the final hierarchy state.
    std::vector<GameObject*> turned;
    auto mark = [&](auto&& self, GameObject& o, bool parentActive) -> void {
        // An object is active in the hierarchy when it and all its ancestors are. If A is active
        // and its child B has m_activeSelf false, the walk stops at B, and B's children stay
        // inactive whatever their own flags say.
        bool now = o.m_activeSelf && parentActive;
        if (now == o.m_activeInHierarchy) {
            if (!now) return;
        } else {
            o.m_activeInHierarchy = now;
            if (now) turned.push_back(&o);
        }
        if (!now) return;
        for (auto& c : o.m_children) self(self, *c, true);
    };
    mark(mark, root, root.m_parent ? root.m_parent->m_activeInHierarchy : true);
    for (GameObject* o : turned) {
        // Guards the uses of o below, since a callback may lead to the object being freed.
        Ref<GameObject> alive(o);
        // A callback may destroy or deactivate; copy the list and re-check each time.
        std::vector<Ref<Component>> comps;
        for (auto& c : o->m_components) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            auto* b = dynamic_cast<Behaviour*>(ref.Get());
            // Once a callback has removed the object or turned it off, its remaining components
            // must not be woken or enabled.
            if (!alive || !o->m_activeInHierarchy) break;
            if (!b || b->m_destroyed) continue;
            if (!b->m_awoken) {
                b->m_awoken = true;
                b->Awake();
            }
            if (alive && b->m_enabled && o->m_activeInHierarchy && !b->m_live && !b->m_destroyed)
                BehaviourBecameLive(*b);
        }
    }
}

void Engine::DeactivateTree(GameObject& root) {
    std::vector<GameObject*> turned;
    auto mark = [&](auto&& self, GameObject& o) -> void {
        // An inactive object has no active descendants, so the walk can stop here. m_activeSelf is
        // left alone, which lets children return to their own setting when the parent is activated
        // again.
        if (!o.m_activeInHierarchy) return;
        // As in ActivateTree, the flags of the whole subtree change before any callback, so
        // OnDisable already sees everything inactive.
        o.m_activeInHierarchy = false;
        turned.push_back(&o);
        for (auto& c : o.m_children) self(self, *c);
    };
    mark(mark, root);
    for (GameObject* o : turned) {
        // Copy: OnDisable may add components to its object.
        std::vector<Ref<Component>> comps;
        for (auto& c : o->m_components) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            if (o->m_activeInHierarchy) break;  // a callback turned the object back on
            auto* b = dynamic_cast<Behaviour*>(ref.Get());
            if (!b) continue;
            // Routines end with their object's activity, also those of a disabled behaviour.
            if (b->m_live)
                BehaviourStoppedLive(*b, true);
            else
                m_routines->StopAll(*b);
        }
    }
}

void Engine::Destroy(GameObject& object) {
    // Repeated calls do nothing. If a child is queued before its parent, both are queued: the
    // child goes first and the parent's tree is then removed without it.
    if (object.m_destroyPending) return;
    auto mark = [](auto&& self, GameObject& o) -> void {
        // The whole subtree is marked at once, although the objects stay in memory and in the
        // hierarchy until ProcessDestroys.
        o.m_destroyPending = true;
        for (auto& c : o.m_components) c->m_destroyPending = true;
        for (auto& c : o.m_children) self(self, *c);
    };
    mark(mark, object);
    m_destroyObjects.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.m_destroyPending) return;
    component.m_destroyPending = true;
    m_destroyComponents.emplace_back(&component);
}

void Engine::Destroy(GameObject& object, float delay) {
    if (delay <= 0) return Destroy(object);
    // The due time is in game time: a delay of 0.5 at time 2.0 is due at 2.5, and a timeScale of 0
    // holds it back. The object is not marked as pending until then.
    m_timedDestroys.emplace_back(Ref<GameObject>(&object), m_time.time + delay);
}

void Engine::ProcessDestroys() {
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        // Each round works on a batch it has taken out, so requests made by callbacks go into the
        // emptied queues and are handled in the next round.
        auto components = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get()) DestroyComponentNow(*c);
        auto objects = std::move(m_destroyObjects);
        m_destroyObjects.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.Get()) DestroyTreeNow(*o);
    }
}

void Engine::DestroyComponentNow(Component& component) {
    GameObject& object = component.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&component); b && !b->m_destroyed) {
        if (b->m_live) BehaviourStoppedLive(*b, true);
        // Repeated for behaviours that were not live, whose routines may still run, and for
        // routines that OnDisable has just started.
        m_routines->StopAll(*b);
        m_delayed->CancelAll(*b);
        // OnDestroy pairs with Awake: a behaviour that was never active gets neither.
        if (b->m_awoken) b->OnDestroy();
        b->m_destroyed = true;
        m_listsDirty = true;
    }
    component.OnDetached();
    // Looked up after the callbacks, because they may have added components and so moved the
    // vector's contents.
    auto it = std::find_if(object.m_components.begin(), object.m_components.end(),
                           [&](auto& c) { return c.get() == &component; });
    if (it == object.m_components.end()) return;
    auto owned = std::move(*it);
    object.m_components.erase(it);
    // CompactLists reads m_destroyed through the plain pointers in the lists, so it must run
    // before the component is freed on the next line.
    CompactLists();
    owned.reset();
}

void Engine::DestroyTreeNow(GameObject& object) {
    // Every live behaviour in the tree gets OnDisable before the first OnDestroy.
    if (object.m_activeInHierarchy) DeactivateTree(object);
    // Children first.
    auto postOrder = [&object] {
        std::vector<GameObject*> order;
        auto collect = [&](auto&& self, GameObject& o) -> void {
            for (auto& c : o.m_children) self(self, *c);
            order.push_back(&o);
        };
        collect(collect, object);
        return order;
    };
    auto retire = [this](Behaviour& b) {
        m_routines->StopAll(b);
        m_delayed->CancelAll(b);
    };
    // For a root with children A and B, OnDestroy runs on A, then B, then the root, so a parent's
    // OnDestroy can still reach its children.
    for (GameObject* o : postOrder()) {
        o->m_destroyPending = true;
        // Copy: OnDestroy may add components to its object.
        std::vector<Ref<Component>> comps;
        for (auto& c : o->m_components) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c) continue;
            c->m_destroyPending = true;
            auto* b = dynamic_cast<Behaviour*>(c);
            if (!b || b->m_destroyed) continue;
            // Stopped before OnDestroy so nothing stays scheduled for it; the second pass below
            // does the same for behaviours the callbacks added.
            retire(*b);
            if (b->m_awoken) b->OnDestroy();
            b->m_destroyed = true;
        }
    }
    // The callbacks may have added components or children; all of it is freed with the tree,
    // so none of it may stay in the update lists, the routines or the delayed calls.
    const std::vector<GameObject*> order = postOrder();
    // Late additions are retired without OnDestroy. Setting m_destroyed is what makes CompactLists
    // drop them.
    for (GameObject* o : order) {
        o->m_destroyPending = true;
        for (auto& c : o->m_components) {
            c->m_destroyPending = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->m_destroyed) {
                retire(*b);
                b->m_destroyed = true;
            }
        }
    }
    for (GameObject* o : order)
        for (auto& c : o->m_components) c->OnDetached();
    m_listsDirty = true;
    // Ownership moves out of the parent or the root list, which unlinks the tree while its memory
    // is still valid for CompactLists.
    std::unique_ptr<GameObject> owned =
        object.m_parent ? object.m_parent->DetachChild(object) : TakeRoot(object);
    CompactLists();
    owned.reset();
}

void Engine::CompactLists() {
    // The flag saves scanning three lists when nothing was destroyed since the last pass.
    if (!m_listsDirty) return;
    auto gone = [](Behaviour* b) { return b == nullptr || b->m_destroyed; };
    std::erase_if(m_updateList, gone);
    std::erase_if(m_fixedList, gone);
    std::erase_if(m_lateList, gone);
    m_listsDirty = false;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // Scene loads pick the objects to remove by their root's handle, so the mark has to start at
    // the top of the tree. The survivor handle is negative and cannot match a scene's, since those
    // count up from 1.
    GameObject* root = &object;
    while (root->m_parent) root = root->m_parent;
    auto mark = [](auto&& self, GameObject& o) -> void {
        o.m_sceneHandle = kSurvivorScene;
        for (auto& c : o.m_children) self(self, *c);
    };
    mark(mark, *root);
}

bool Engine::SurvivesSceneLoads(const GameObject& object) const {
    return object.m_sceneHandle == kSurvivorScene;
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    // Two passes put the survivors last, with each group in the order of m_roots. Objects of a
    // scene still being built are not included.
    for (auto& r : m_roots)
        if (r->m_sceneHandle != kSurvivorScene) out.push_back(r.get());
    for (auto& r : m_roots)
        if (r->m_sceneHandle == kSurvivorScene) out.push_back(r.get());
    return out;
}

GameObject* Engine::FindInRoots(std::string_view path, bool activeOnly) const {
    auto slash = path.find('/');
    // "Canvas/Panel/Button" splits into the root name "Canvas" and the rest "Panel/Button".
    // Without a slash, substr takes the whole text and the root itself is the result.
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : Roots()) {
        if (r->name() != first || (activeOnly && !r->activeInHierarchy())) continue;
        GameObject* found =
            slash == std::string_view::npos ? r : r->FindChild(path.substr(slash + 1));
        // If several roots share the first name, a miss under one moves on to the next.
        if (found && (!activeOnly || found->activeInHierarchy())) return found;
    }
    return nullptr;
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) return FindInRoots(nameOrPath, true);
    GameObject* found = nullptr;
    auto search = [&](auto&& self, GameObject& o) -> bool {
        // An inactive object hides its whole subtree from the search.
        if (!o.activeInHierarchy()) return false;
        if (o.name() == nameOrPath) {
            found = &o;
            return true;
        }
        // A bare name is looked for at any depth, each object before its children, and the first
        // match wins; a path has to begin at a root.
        for (auto& c : o.m_children)
            if (self(self, *c)) return true;
        return false;
    };
    for (GameObject* r : Roots())
        if (search(search, *r)) break;
    return found;
}

GameObject* Engine::FindIncludingInactive(std::string_view path) const {
    // Unlike Find, a name without a slash matches root objects here and nothing deeper.
    return FindInRoots(path, false);
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto search = [&](auto&& self, GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        if (o.CompareTag(tag)) out.push_back(&o);
        for (auto& c : o.m_children) self(self, *c);
    };
    for (GameObject* r : Roots()) search(search, *r);
    return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// --- scenes -----------------------------------------------------------------------------------

void Engine::SetBuildList(std::vector<SceneEntry> scenes) { m_buildList = std::move(scenes); }

int Engine::IndexOf(std::string_view name) const {
    // If two entries share a name, the one with the lower index is found.
    for (std::size_t i = 0; i < m_buildList.size(); ++i)
        if (m_buildList[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex) + " (" +
                   std::to_string(m_buildList.size()) + " scenes in the build list)");
        return false;
    }
    // There is one slot for a request, so when several are made in a frame the last one counts.
    m_pendingLoad = PendingLoad{buildIndex, 0, nullptr};
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
        return false;
    }
    return LoadScene(index);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!LoadScene(buildIndex)) {
        // A refused request returns an operation that is already done, so a caller waiting on
        // isDone does not hang.
        op->isDone = true;
        return op;
    }
    // The first ProcessPendingLoad uses up this wait and reports 0.9; the one in the next frame
    // carries out the load.
    m_pendingLoad->framesToWait = 1;
    m_pendingLoad->op = op;
    return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("LoadSceneAsync: no scene named \"" + std::string(name) +
                   "\" in the build list");
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(index);
}

void Engine::ProcessPendingLoad() {
    if (!m_pendingLoad) return;
    if (m_pendingLoad->framesToWait > 0) {
        --m_pendingLoad->framesToWait;
        if (m_pendingLoad->op) m_pendingLoad->op->progress = 0.9f;
        return;
    }
    PendingLoad load = std::move(*m_pendingLoad);
    // The slot is emptied before the load, so a request made by a callback during it is kept for
    // the next frame.
    m_pendingLoad.reset();
    CarryOutLoad(load.buildIndex);
    if (load.op) {
        // Set after CarryOutLoad returns, when the new objects have had Awake and OnEnable but not
        // yet Start.
        load.op->progress = 1;
        load.op->isDone = true;
    }
}

bool Engine::LoadSceneNow(int buildIndex) {
    // CarryOutLoad indexes the build list without a check of its own, so each way into it has to
    // validate the index first.
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    return CarryOutLoad(buildIndex);
}

bool Engine::LoadSceneNow(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
        return false;
    }
    return CarryOutLoad(index);
}

bool Engine::CarryOutLoad(int buildIndex) {
    // A copy, because the builder or a callback may replace the build list while the entry is in
    // use.
    const SceneEntry entry = m_buildList[static_cast<std::size_t>(buildIndex)];
    // Build the new scene apart first, so a broken scene file leaves the running one as it was.
    auto building = std::make_unique<Building>();
    building->handle = m_nextSceneHandle++;
    // Set aside so that a load started from inside a builder gives the outer build its place back
    // afterwards.
    auto outer = std::move(m_building);
    m_building = std::move(building);
    std::string error;
    try {
        error = entry.build ? entry.build(*this) : "the scene has no builder";
    } catch (const std::exception& e) {
        // An exception counts as a failed build like a returned error text, so both end in the
        // same early return.
        error = e.what();
    }
    auto staged = std::move(m_building);
    // Must be restored before any callback runs; otherwise roots created in Awake or OnDestroy
    // would join the finished staging area.
    m_building = std::move(outer);
    if (!error.empty()) {
        Log::Error("scene \"" + entry.name + "\" (build index " + std::to_string(buildIndex) +
                   ") was not loaded: " + error);
        return false;  // staged objects never went live; they go without callbacks
    }

    SceneInfo old = m_activeScene;
    // Switched before the old objects go, so what their OnDestroy creates belongs to the new
    // scene. The handle, not the name, tells the two apart when the same scene is loaded again.
    m_activeScene = SceneInfo{entry.name, buildIndex, staged->handle};
    std::vector<GameObject*> leaving;
    for (auto& r : m_roots)
        if (r->m_sceneHandle == old.handle) leaving.push_back(r.get());
    for (GameObject* r : leaving) DestroyTreeNow(*r);
    ProcessDestroys();

    std::vector<GameObject*> arriving;
    for (auto& r : staged->roots) {
        // A root marked with DontDestroyOnLoad during the build keeps its survivor handle instead
        // of getting the scene's.
        EnterWorld(*r, r->m_sceneHandle == kSurvivorScene ? kSurvivorScene : staged->handle);
        arriving.push_back(r.get());
        m_roots.push_back(std::move(r));
    }
    // Activation waits until all roots are in m_roots, so an Awake can already reach later ones
    // with FindIncludingInactive.
    for (GameObject* r : arriving) {
        Ref<GameObject> alive(r);
        if (alive && r->m_activeSelf && !r->m_destroyPending) ActivateTree(*r);
    }
    // Works on a copy, so handlers may subscribe or unsubscribe; such changes take effect at the
    // next scene change.
    for (auto& [id, handler] : std::vector(m_sceneChanged)) handler(old, m_activeScene);
    return true;
}

void Engine::NewScene(std::string name) {
    // Looked up before name is moved from below; a name missing from the build list gives -1.
    int index = IndexOf(name);
    SceneInfo old = m_activeScene;
    // As in CarryOutLoad, the new scene becomes active before the old one's objects are removed,
    // and survivors stay because their handle differs.
    m_activeScene = SceneInfo{std::move(name), index, m_nextSceneHandle++};
    std::vector<GameObject*> leaving;
    for (auto& r : m_roots)
        if (r->m_sceneHandle == old.handle) leaving.push_back(r.get());
    for (GameObject* r : leaving) DestroyTreeNow(*r);
    ProcessDestroys();
    for (auto& [id, handler] : std::vector(m_sceneChanged)) handler(old, m_activeScene);
}

int Engine::OnActiveSceneChanged(std::function<void(const SceneInfo&, const SceneInfo&)> handler) {
    int id = m_nextSubscription++;
    m_sceneChanged.emplace_back(id, std::move(handler));
    return id;
}

void Engine::RemoveActiveSceneChanged(int subscription) {
    // An id that is unknown or already removed matches nothing and is ignored.
    std::erase_if(m_sceneChanged, [&](auto& s) { return s.first == subscription; });
}

}  // namespace lh
