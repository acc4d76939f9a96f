/*
 * Records each runtime operation, then answers it from a script, from objects of its own, or from
 * the wrapped runtime, in that order of preference. Without a wrapped runtime it invents handles
 * and returns null for members that have no script. The log, scripts and own ids share one mutex,
 * which is let go before the wrapped runtime is called, so a slow or re-entrant call there does
 * not hold it.
 */
#include "platform/java/RecordingRuntime.hpp"

#include "platform/java/JavaException.hpp"

namespace lh::java {

std::string_view JavaCallKindName(JavaCallKind kind) {
    switch (kind) {
        case JavaCallKind::FindClass: return "FindClass";
        case JavaCallKind::GetStaticField: return "GetStaticField";
        case JavaCallKind::CallStatic: return "CallStatic";
        case JavaCallKind::Call: return "Call";
        case JavaCallKind::NewObject: return "NewObject";
        case JavaCallKind::ReleaseClass: return "ReleaseClass";
        case JavaCallKind::ReleaseObject: return "ReleaseObject";
    }
    // Gives a value that matches no case a defined result.
    return "Call";
}

RecordingRuntime::RecordingRuntime(std::shared_ptr<JavaRuntime> inner)
    : m_inner(std::move(inner)) {}

// Takes the lock itself, so callers record before they open their own locked block. Recording
// comes first in every operation, which means that calls that end in an exception are in the log
// too.
void RecordingRuntime::Record(JavaCallKind kind, std::string className, std::string member,
                              std::vector<JavaValue> args) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back({kind, std::move(className), std::move(member), std::move(args)});
}

// The caller must hold m_mutex, also while it uses the result: the pointer leads into m_scripts,
// where Answer or Throw may overwrite the entry.
const RecordingRuntime::Script* RecordingRuntime::FindScript(std::string_view className,
                                                             std::string_view member) const {
    auto it = m_scripts.find(std::pair<std::string, std::string>(className, member));
    return it == m_scripts.end() ? nullptr : &it->second;
}

// Locks on its own, unlike FindScript, so it is called after the locked block. The release methods
// already hold the lock and search the sets directly.
bool RecordingRuntime::IsOwn(std::uint64_t id, bool isClass) const {
    std::lock_guard lock(m_mutex);
    return isClass ? m_ownClasses.contains(id) : m_ownObjects.contains(id);
}

ClassRef RecordingRuntime::FindClass(std::string_view name) {
    Record(JavaCallKind::FindClass, std::string(name), {}, {});
    {
        std::lock_guard lock(m_mutex);
        // Only a scripted exception matters here; an answer stored under the empty member name is
        // left for NewObject.
        if (const Script* script = FindScript(name, {}); script && script->throws) {
            throw JavaException(script->message);
        }
        if (!m_inner) {
            // Own ids count downwards, and classes and objects draw on the same counter, so no two
            // of them share an id.
            const std::uint64_t id = m_nextOwnId--;
            m_ownClasses.insert(id);
            return ClassRef{id, std::string(name)};
        }
    }
    return m_inner->FindClass(name);
}

JavaValue RecordingRuntime::GetStaticField(const ClassRef& cls, std::string_view field) {
    Record(JavaCallKind::GetStaticField, cls.name, std::string(field), {});
    {
        std::lock_guard lock(m_mutex);
        if (const Script* script = FindScript(cls.name, field)) {
            if (script->throws) throw JavaException(script->message);
            return script->value;
        }
    }
    // A handle made here means nothing to the wrapped runtime, so it is not passed on. The null
    // result suits a read as JavaObject or optional string, while a read as int ends in a
    // ClassCastException.
    if (!m_inner || IsOwn(cls.id, true)) return std::monostate{};
    return m_inner->GetStaticField(cls, field);
}

JavaValue RecordingRuntime::CallStatic(const ClassRef& cls, std::string_view method,
                                       const std::vector<JavaValue>& args) {
    Record(JavaCallKind::CallStatic, cls.name, std::string(method), args);
    {
        std::lock_guard lock(m_mutex);
        // Scripts match by class and method name alone; neither the arguments nor the handle's id
        // play a part.
        if (const Script* script = FindScript(cls.name, method)) {
            if (script->throws) throw JavaException(script->message);
            return script->value;
        }
    }
    if (!m_inner || IsOwn(cls.id, true)) return std::monostate{};
    return m_inner->CallStatic(cls, method, args);
}

JavaValue RecordingRuntime::Call(const ObjectRef& object, std::string_view method,
                                 const std::vector<JavaValue>& args) {
    Record(JavaCallKind::Call, object.className, std::string(method), args);
    {
        std::lock_guard lock(m_mutex);
        if (const Script* script = FindScript(object.className, method)) {
            if (script->throws) throw JavaException(script->message);
            return script->value;
        }
    }
    if (!m_inner || IsOwn(object.id, false)) return std::monostate{};
    return m_inner->Call(object, method, args);
}

ObjectRef RecordingRuntime::NewObject(const ClassRef& cls, const std::vector<JavaValue>& args) {
    Record(JavaCallKind::NewObject, cls.name, {}, args);
    {
        std::lock_guard lock(m_mutex);
        // Constructors are scripted under the empty member name, which FindClass reads too. A
        // Throw set before the lookup therefore fails there already, and reaches this line only
        // when set between lookup and construction.
        if (const Script* script = FindScript(cls.name, {})) {
            if (script->throws) throw JavaException(script->message);
            // An answer that is not an object reference is ignored, and construction goes on as if
            // unscripted.
            if (const auto* ref = std::get_if<ObjectRef>(&script->value)) return *ref;
        }
    }
    if (!m_inner || IsOwn(cls.id, true)) return MakeObject(cls.name);
    return m_inner->NewObject(cls, args);
}

void RecordingRuntime::ReleaseClass(const ClassRef& cls) {
    Record(JavaCallKind::ReleaseClass, cls.name, {}, {});
    {
        std::lock_guard lock(m_mutex);
        // Own ids stay in their set after release, so a scripted object can be handed out and
        // released repeatedly.
        if (m_ownClasses.contains(cls.id) || !m_inner) return;
    }
    m_inner->ReleaseClass(cls);
}

void RecordingRuntime::ReleaseObject(const ObjectRef& object) {
    Record(JavaCallKind::ReleaseObject, object.className, {}, {});
    {
        std::lock_guard lock(m_mutex);
        if (m_ownObjects.contains(object.id) || !m_inner) return;
    }
    m_inner->ReleaseObject(object);
}

std::vector<RecordedJavaCall> RecordingRuntime::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Leaves out class lookups and releases, so a test can compare the member uses in order without
// the handle traffic around them.
std::vector<RecordedJavaCall> RecordingRuntime::MemberCalls() const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedJavaCall> out;
    for (const auto& call : m_calls) {
        if (call.kind == JavaCallKind::GetStaticField || call.kind == JavaCallKind::CallStatic ||
            call.kind == JavaCallKind::Call || call.kind == JavaCallKind::NewObject) {
            out.push_back(call);
        }
    }
    return out;
}

void RecordingRuntime::Clear() {
    std::lock_guard lock(m_mutex);
    // Scripts and own ids survive, so handles and answers set up earlier keep working.
    m_calls.clear();
}

void RecordingRuntime::Answer(std::string_view className, std::string_view member,
                              JavaValue value) {
    std::lock_guard lock(m_mutex);
    // One entry exists for each class and member, so a later Answer or Throw replaces the earlier
    // one. The entry is not used up by a call.
    m_scripts[{std::string(className), std::string(member)}] = Script{false, std::move(value), {}};
}

void RecordingRuntime::Throw(std::string_view className, std::string_view member,
                             std::string message) {
    std::lock_guard lock(m_mutex);
    m_scripts[{std::string(className), std::string(member)}] = Script{true, {}, std::move(message)};
}

// Registers the id as the recorder's own, which keeps later calls and releases on the object away
// from the wrapped runtime.
ObjectRef RecordingRuntime::MakeObject(std::string_view className) {
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_nextOwnId--;
    m_ownObjects.insert(id);
    return ObjectRef{id, std::string(className)};
}

}  // namespace lh::java
