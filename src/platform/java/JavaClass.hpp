#pragma once
// An owned handle to a Java class (the engine's AndroidJavaClass): static fields and methods.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/java/JavaObject.hpp"

namespace lh::java {

/// Owns one handle to a Java class of a runtime; released on destruction or by Release.
/// Move-only. Calls on one handle may come from any thread.
class JavaClass {
public:
    /// A handle to `name` on the current runtime; JavaException when there is no runtime or no
    /// such class.
    explicit JavaClass(std::string_view name);
    /// A handle to `name` on `runtime`.
    JavaClass(std::shared_ptr<JavaRuntime> runtime, std::string_view name);
    /// Releases the handle, moves it, never copies it.
    ~JavaClass();
    JavaClass(JavaClass&& other) noexcept;
    JavaClass& operator=(JavaClass&& other) noexcept;
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    /// The static field `field` as R (the result types of JavaObject::Call).
    template <class R>
    R GetStatic(std::string_view field) const;

    /// Calls the static method `method` with `args`.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) const;

    /// The class's fully qualified name.
    const std::string& Name() const { return m_ref.name; }
    /// True after Release (or a move away).
    bool IsReleased() const { return !m_runtime; }
    /// Drops the handle now; later calls are a JavaException. Never throws.
    void Release() noexcept;

private:
    void RequireHandle(std::string_view member) const;

    std::shared_ptr<JavaRuntime> m_runtime;
    ClassRef m_ref;
};

template <class R>
R JavaClass::GetStatic(std::string_view field) const {
    RequireHandle(field);
    return detail::FromJava<R>(m_runtime, m_runtime->GetStaticField(m_ref, field), field);
}

template <class R, class... A>
R JavaClass::CallStatic(std::string_view method, A&&... args) const {
    RequireHandle(method);
    JavaValue result =
        m_runtime->CallStatic(m_ref, method, detail::ToJavaArgs(std::forward<A>(args)...));
    return detail::FromJava<R>(m_runtime, std::move(result), method);
}

}  // namespace lh::java
