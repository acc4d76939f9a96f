#pragma once
// A part attached to a scene object: data (a sprite, a collider) or a behaviour.

#include <string>

#include "platform/core/Object.hpp"

namespace lh {

class Engine;
class GameObject;
class Transform;

/// Anything attached to a GameObject. Owned by its object; created with AddComponent.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;

    /// True once Destroy was called on this component or its object.
    bool IsDestroyPending() const { return m_destroyPending; }
    /// True for a Behaviour: lets per-contact and per-frame scans skip a dynamic_cast.
    bool IsBehaviour() const { return m_isBehaviour; }

protected:
    Component() = default;
    /// Called once the component is in the world (attached to an object in a running scene, or
    /// when the scene being built joins the world), before any behaviour callback.
    virtual void OnAttached() {}
    /// Called when the component is removed, after the behaviour callbacks; components that
    /// registered themselves with an engine service unregister here.
    virtual void OnDetached() {}
    /// Called when the object's layer changes (SetLayer with another layer).
    virtual void OnLayerChanged() {}
    void MarkBehaviour() { m_isBehaviour = true; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* m_gameObject = nullptr;
    bool m_destroyPending = false;
    bool m_isBehaviour = false;
};

}  // namespace lh
