/*
 * Ties one class handle to the runtime that issued it: construction looks the class up, and
 * destruction, move assignment or an explicit release gives it back. A null runtime pointer marks
 * the handle as released, which RequireHandle tests before a member is used.
 */
#include "platform/java/JavaClass.hpp"

namespace lh::java {

JavaClass::JavaClass(std::string_view name) : JavaClass(detail::RequireRuntime(), name) {}

JavaClass::JavaClass(std::shared_ptr<JavaRuntime> runtime, std::string_view name) {
    if (!runtime)
        throw JavaException("java.lang.IllegalStateException: no Java runtime is installed");
    // Must come before the move below, which leaves `runtime` null.
    m_ref = runtime->FindClass(name);
    m_runtime = std::move(runtime);
}

JavaClass::~JavaClass() { Release(); }

JavaClass::JavaClass(JavaClass&& other) noexcept
    : m_runtime(std::move(other.m_runtime)), m_ref(std::exchange(other.m_ref, ClassRef{})) {}

JavaClass& JavaClass::operator=(JavaClass&& other) noexcept {
    if (this != &other) {
        Release();
        m_runtime = std::move(other.m_runtime);
        m_ref = std::exchange(other.m_ref, ClassRef{});
    }
    return *this;
}

void JavaClass::Release() noexcept {
    if (m_runtime) {
        try {
            m_runtime->ReleaseClass(m_ref);
        } catch (...) {
            // A handle the runtime no longer knows is released already.
        }
    }
    // m_ref stays filled, so that RequireHandle can still name the class in its error.
    m_runtime.reset();
}

void JavaClass::RequireHandle(std::string_view member) const {
    if (!m_runtime) {
        throw JavaException("java.lang.IllegalStateException: '" + std::string(member) +
                            "' used on a released handle of class " + m_ref.name);
    }
}

}  // namespace lh::java
