#pragma once
// An owned reference to a Java object (the engine's AndroidJavaObject), with typed calls.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/java/JavaException.hpp"
#include "platform/java/JavaRuntime.hpp"
#include "platform/java/JavaValue.hpp"

namespace lh::java {

/// Owns one reference to a Java object of a runtime, or holds null. Released on destruction.
/// Move-only. Calls on one object may come from any thread.
class JavaObject {
public:
    /// Null.
    JavaObject() = default;
    /// Takes ownership of `ref`, a reference made by `runtime`.
    JavaObject(std::shared_ptr<JavaRuntime> runtime, ObjectRef ref);
    /// Releases the handle, moves it, never copies it.
    ~JavaObject();
    JavaObject(JavaObject&& other) noexcept;
    JavaObject& operator=(JavaObject&& other) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    /// Constructs a `className` object on the current runtime with a constructor taking `args`.
    template <class... A>
    static JavaObject New(std::string_view className, A&&... args);

    /// Calls `method` with `args`; R is void, bool, int, std::int64_t, float, double,
    /// std::string, std::optional<std::string> (null allowed) or JavaObject. A result of
    /// another type is a JavaException; so is a call on null.
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) const;

    /// True for Java's null.
    bool IsNull() const { return m_ref.IsNull(); }
    /// The reference, for passing the object as an argument; still owned by this object.
    const ObjectRef& Ref() const { return m_ref; }
    /// The object's class; empty for null.
    const std::string& ClassName() const { return m_ref.className; }
    /// Drops the reference now; the object is null afterwards. Never throws.
    void Release() noexcept;

private:
    std::shared_ptr<JavaRuntime> m_runtime;
    ObjectRef m_ref;
};

namespace detail {

/// The current runtime, or a JavaException when none is installed.
std::shared_ptr<JavaRuntime> RequireRuntime();

template <class T>
JavaValue ToJava(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, std::nullptr_t>) {
        return std::monostate{};
    } else if constexpr (std::is_same_v<V, JavaValue> || std::is_same_v<V, ObjectRef>) {
        return JavaValue(value);
    } else if constexpr (std::is_same_v<V, JavaObject>) {
        return value.Ref();
    } else if constexpr (std::is_same_v<V, bool>) {
        return value;
    } else if constexpr (std::is_integral_v<V>) {
        if constexpr (sizeof(V) <= sizeof(std::int32_t)) {
            return static_cast<std::int32_t>(value);
        } else {
            return static_cast<std::int64_t>(value);
        }
    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
        return value;
    } else {
        static_assert(std::is_convertible_v<T, std::string_view>, "not a Java argument type");
        return std::string(std::string_view(value));
    }
}

template <class... A>
std::vector<JavaValue> ToJavaArgs(A&&... args) {
    std::vector<JavaValue> out;
    out.reserve(sizeof...(A));
    (out.push_back(ToJava(std::forward<A>(args))), ...);
    return out;
}

/// A ClassCastException for a result of the wrong type; releases an object result first.
[[noreturn]] void ThrowResultType(JavaRuntime& runtime, const JavaValue& value,
                                  std::string_view expected, std::string_view member);

template <class R>
R FromJava(const std::shared_ptr<JavaRuntime>& runtime, JavaValue value, std::string_view member) {
    if constexpr (std::is_void_v<R>) {
        if (const auto* ref = std::get_if<ObjectRef>(&value); ref && !ref->IsNull()) {
            runtime->ReleaseObject(*ref);
        }
    } else if constexpr (std::is_same_v<R, JavaObject>) {
        if (std::holds_alternative<std::monostate>(value)) return JavaObject();
        if (auto* ref = std::get_if<ObjectRef>(&value)) return JavaObject(runtime, std::move(*ref));
        ThrowResultType(*runtime, value, "an object", member);
    } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
        if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
        if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
        ThrowResultType(*runtime, value, "String", member);
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
        ThrowResultType(*runtime, value, "a non-null String", member);
    } else if constexpr (std::is_same_v<R, bool>) {
        if (auto* b = std::get_if<bool>(&value)) return *b;
        ThrowResultType(*runtime, value, "boolean", member);
    } else if constexpr (std::is_same_v<R, std::int32_t>) {
        if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
        ThrowResultType(*runtime, value, "int", member);
    } else if constexpr (std::is_same_v<R, std::int64_t>) {
        if (auto* l = std::get_if<std::int64_t>(&value)) return *l;
        if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
        ThrowResultType(*runtime, value, "long", member);
    } else if constexpr (std::is_same_v<R, float>) {
        if (auto* f = std::get_if<float>(&value)) return *f;
        ThrowResultType(*runtime, value, "float", member);
    } else if constexpr (std::is_same_v<R, double>) {
        if (auto* d = std::get_if<double>(&value)) return *d;
        if (auto* f = std::get_if<float>(&value)) return *f;
        ThrowResultType(*runtime, value, "double", member);
    } else {
        static_assert(std::is_same_v<R, JavaValue>, "not a Java result type");
        return value;
    }
}

}  // namespace detail

template <class... A>
JavaObject JavaObject::New(std::string_view className, A&&... args) {
    auto runtime = detail::RequireRuntime();
    const ClassRef cls = runtime->FindClass(className);
    ObjectRef ref;
    try {
        ref = runtime->NewObject(cls, detail::ToJavaArgs(std::forward<A>(args)...));
    } catch (...) {
        runtime->ReleaseClass(cls);
        throw;
    }
    runtime->ReleaseClass(cls);
    return JavaObject(std::move(runtime), std::move(ref));
}

template <class R, class... A>
R JavaObject::Call(std::string_view method, A&&... args) const {
    if (IsNull() || !m_runtime) {
        throw JavaException("java.lang.NullPointerException: call of '" + std::string(method) +
                            "' on a null object");
    }
    JavaValue result = m_runtime->Call(m_ref, method, detail::ToJavaArgs(std::forward<A>(args)...));
    return detail::FromJava<R>(m_runtime, std::move(result), method);
}

}  // namespace lh::java
