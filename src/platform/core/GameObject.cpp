/*
 * Keeps a tree of scene objects in which each parent owns its children through unique pointers,
 * while roots are handed to and taken from the engine. An object's own active flag is combined
 * with its parent's effective state, and a change of the result goes to the engine's tree calls.
 * The in-world flag gates this: outside the world, flags and components are only stored.
 * Reparenting ties the parts together, moving ownership first, then restoring the world pose, then
 * settling the active state.
 */
#include "platform/core/GameObject.hpp"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"

namespace lh {

GameObject::GameObject(Engine& engine, std::string name)
    : m_engine(engine), m_name(std::move(name)), m_transform(*this) {}

// Members die in reverse order of declaration: children first, then components, then the
// transform, so a component's destructor still finds its object's transform and name.
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("object \"" + Path() + "\": layer " + std::to_string(layer) +
                   " is outside 0..31; layer unchanged");
        return;
    }
    // An unchanged layer stops here, so components hear only of real changes.
    if (layer == m_layer) return;
    m_layer = layer;
    for (auto& c : m_components) c->OnLayerChanged();
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) return;
    m_activeSelf = active;
    // Outside the world only the flag above is kept; the effective state stays as it was.
    if (!m_inWorld) return;
    bool parentActive = m_parent ? m_parent->m_activeInHierarchy : true;
    bool now = active && parentActive;
    // Under an inactive parent the effective state stays false whatever the flag says, so the
    // engine is not called.
    if (now == m_activeInHierarchy) return;
    if (now)
        m_engine.ActivateTree(*this);
    else
        m_engine.DeactivateTree(*this);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

// Walks one path part per turn: "Arm/Hand" looks for "Arm" among the direct children, then "Hand"
// among Arm's. ".." steps to the parent and "." stays. An empty path gives this object, ".." on a
// root gives null, and among siblings of the same name the first wins.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        if (part == "..")
            next = at->m_parent;
        else if (part == ".")
            next = at;
        else
            for (auto& c : at->m_children)
                if (c->m_name == part) {
                    next = c.get();
                    break;
                }
        at = next;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
    // Up the chain, then joined from the top: no recursion, and each name is copied once.
    std::vector<const std::string*> names;
    std::size_t length = 0;
    for (const GameObject* o = this; o; o = o->m_parent) {
        names.push_back(&o->m_name);
        length += o->m_name.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) path += '/';
        path += **it;
    }
    return path;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (o == &ancestor) return true;
    return false;
}

// Takes ownership; `component` must not be null. The returned reference survives growth of the
// list, since the component itself stays on the heap.
Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before the calls below, so the component already knows its object when OnAttached runs.
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    // Outside the world (a scene being built) nothing registers yet: a failed load drops the
    // object without anything left behind in engine services.
    if (m_inWorld) {
        c.OnAttached();
        m_engine.OnAttached(*this, c);
    }
    return c;
}

// Searches direct children only and returns null for others. The caller receives ownership, so
// dropping the result destroys the child and its subtree.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject& child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](auto& c) { return c.get() == &child; });
    if (it == m_children.end()) return nullptr;
    auto owned = std::move(*it);
    m_children.erase(it);
    owned->m_parent = nullptr;
    return owned;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // IsChildOf counts the object itself, so this also refuses parenting it to itself; either case
    // would close the parent chain into a loop.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("object \"" + Path() + "\" cannot become a child of its own descendant \"" +
                   parent->Path() + "\"");
        return;
    }
    if (parent && parent->m_inWorld != m_inWorld) {
        Log::Error("object \"" + Path() + "\" and \"" + parent->Path() +
                   "\" are not in the same world; parent unchanged");
        return;
    }
    // Read before the move, while the old parent chain still determines the world values.
    Vector3 worldPos = m_transform.Position();
    Vector3 worldRot = m_transform.EulerAngles();
    Vector3 worldScale = m_transform.LossyScale();
    std::unique_ptr<GameObject> owned =
        m_parent ? m_parent->DetachChild(*this) : m_engine.TakeRoot(*this);
    if (!owned) return;
    if (parent) {
        owned->m_parent = parent;
        owned->m_sceneHandle = parent->m_sceneHandle;
        parent->m_children.push_back(std::move(owned));
    } else {
        m_engine.AddRoot(std::move(owned));
    }
    m_transform.WorldMoved();
    if (worldPositionStays) {
        m_transform.SetPosition(worldPos);
        m_transform.SetEulerAngles(worldRot);
        // The local scale is the world scale divided by the new parent's: 6 under a parent of 2
        // becomes 3. A parent axis of 0 cannot be divided by, so the world value is used as it is.
        Vector3 ps = parent ? parent->transform().LossyScale() : Vector3::One();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_transform.SetLocalScale(
            {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // The new parent may change the effective state though the object's own flag did not: an
    // active object moved under an inactive parent is deactivated here.
    if (!m_inWorld) return;
    bool parentActive = m_parent ? m_parent->m_activeInHierarchy : true;
    bool now = m_activeSelf && parentActive;
    if (now && !m_activeInHierarchy)
        m_engine.ActivateTree(*this);
    else if (!now && m_activeInHierarchy)
        m_engine.DeactivateTree(*this);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Engine::Current().Find(nameOrPath);
}

}  // namespace lh
