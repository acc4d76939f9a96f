/*
 * Pairs an object reference with the runtime that made it, and holds the non-template helpers
 * behind the typed calls. Ownership moves with the pair, and whichever object holds it last gives
 * the reference back.
 */
#include "platform/java/JavaObject.hpp"

namespace lh::java {

JavaObject::JavaObject(std::shared_ptr<JavaRuntime> runtime, ObjectRef ref)
    : m_runtime(std::move(runtime)), m_ref(std::move(ref)) {}

JavaObject::~JavaObject() { Release(); }

JavaObject::JavaObject(JavaObject&& other) noexcept
    : m_runtime(std::move(other.m_runtime)), m_ref(std::exchange(other.m_ref, ObjectRef{})) {}

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    if (this != &other) {
        Release();
        m_runtime = std::move(other.m_runtime);
        m_ref = std::exchange(other.m_ref, ObjectRef{});
    }
    return *this;
}

void JavaObject::Release() noexcept {
    // Java's null has no reference to give back, so the runtime is not asked.
    if (m_runtime && !m_ref.IsNull()) {
        try {
            m_runtime->ReleaseObject(m_ref);
        } catch (...) {
            // Releasing a reference the runtime no longer knows changes nothing.
        }
    }
    // With both members cleared, a second Release does nothing and IsNull() becomes true.
    m_ref = ObjectRef{};
    m_runtime.reset();
}

namespace detail {

std::shared_ptr<JavaRuntime> RequireRuntime() {
    auto runtime = JavaRuntime::Current();
    if (!runtime)
        throw JavaException("java.lang.IllegalStateException: no Java runtime is installed");
    return runtime;
}

void ThrowResultType(JavaRuntime& runtime, const JavaValue& value, std::string_view expected,
                     std::string_view member) {
    // No JavaObject has taken over this result, so it would stay referenced unless released here.
    if (const auto* ref = std::get_if<ObjectRef>(&value); ref && !ref->IsNull()) {
        try {
            runtime.ReleaseObject(*ref);
        } catch (...) {
            // The wrong type is the error worth reporting.
        }
    }
    throw JavaException("java.lang.ClassCastException: '" + std::string(member) + "' returned " +
                        JavaTypeName(value) + ", expected " + std::string(expected));
}

}  // namespace detail

}  // namespace lh::java
