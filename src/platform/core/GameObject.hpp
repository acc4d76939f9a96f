#pragma once
// A scene object: name, tag, layer, active flag, transform, components and children.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/Transform.hpp"

namespace lh {

class Engine;

/// One object of a scene. Created through Engine::CreateObject (or a scene file); owned by its
/// parent, or by its scene when it is a root.
class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return m_engine; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    /// Layer index, 0 to 31.
    int layer() const { return m_layer; }
    /// Sets the layer; an index outside 0..31 is refused with an error line.
    void SetLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Activates or deactivates the object; behaviours below it get OnEnable/OnDisable, and
    /// routines of behaviours that stop being live stop for good.
    void SetActive(bool active);

    /// Hidden from listings (the engine's helper objects); no effect on behaviour.
    bool hidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    /// True once Destroy was called; the object goes at the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }

    GameObject* parent() const { return m_parent; }
    /// Moves the object under `parent` (null: a root of its scene). With `worldPositionStays`,
    /// the world position is kept. Refuses to parent an object under itself or a descendant.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* GetChild(int index) const;
    /// Child by name or by path ("Arm/Hand"), inactive ones included; null when missing.
    GameObject* FindChild(std::string_view path) const;
    /// Slash-separated names from the root to this object.
    std::string Path() const;
    /// True when `ancestor` is this object or one of its ancestors.
    bool IsChildOf(const GameObject& ancestor) const;

    /// Attaches a new component. On a live object a behaviour gets Awake and OnEnable now.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        if constexpr (std::is_base_of_v<Behaviour, T>) ref.SetHookMask(HookMaskOf<T>());
        Attach(std::move(owned));
        return ref;
    }
    /// Attaches an already made component (the scene loader's path).
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        return out;
    }
    /// First component of type T on this object or below it, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : m_children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First component of type T on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    /// The active object named `nameOrPath` in the running engine ("Player", "Canvas/Panel").
    static GameObject* Find(std::string_view nameOrPath);

    /// Which per-frame and contact callbacks behaviour type T overrides.
    template <class T>
    static unsigned HookMaskOf() {
        unsigned mask = 0;
        if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
            mask |= Behaviour::kHookUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            mask |= Behaviour::kHookFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
            mask |= Behaviour::kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::OnCollisionEnter2D),
                            void (Behaviour::*)(const Collision2D&)>)
            mask |= Behaviour::kHookCollision;
        if (!std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Behaviour::*)(Collider2D&)>)
            mask |= Behaviour::kHookTrigger;
        return mask;
    }

private:
    friend class Engine;
    friend class Behaviour;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> DetachChild(GameObject& child);
    void RefreshActive(bool parentActiveInHierarchy);

    Engine& m_engine;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // set when the object joins a live scene
    bool m_hidden = false;
    bool m_destroyPending = false;
    bool m_inWorld = false;  // false while a scene is being built or after removal
    GameObject* m_parent = nullptr;
    int m_sceneHandle = 0;   // the scene the object (its root) belongs to
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace lh
