#pragma once
// Base of everything the engine can destroy, and the weak reference that notices destruction.

#include <memory>

namespace lh {

/// An engine object whose destruction any `Ref` to it can see.
class Object {
public:
    Object() : m_life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Expires when the object is destroyed; what `Ref` watches.
    std::weak_ptr<char> LifeToken() const { return m_life; }

private:
    std::shared_ptr<char> m_life;
};

/// A non-owning reference to an engine object that reads as null once the object is destroyed,
/// so a field that points at a removed object never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object) m_life = static_cast<const Object*>(object)->LifeToken();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The object, or null when it was never set or has been destroyed.
    T* Get() const { return m_life.expired() ? nullptr : m_ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() { *this = Ref(); }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<char> m_life;
};

}  // namespace lh
