#pragma once
// A Java runtime for tests: records every operation in order and answers from a script, from
// an inner runtime it wraps (the desktop emulation, say), or with null.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/java/JavaRuntime.hpp"

namespace lh::java {

/// What kind of operation a recorded call was.
enum class JavaCallKind {
    FindClass,
    GetStaticField,
    CallStatic,
    Call,
    NewObject,
    ReleaseClass,
    ReleaseObject
};

/// "FindClass", "GetStaticField", "CallStatic", "Call", "NewObject", "ReleaseClass" or
/// "ReleaseObject".
std::string_view JavaCallKindName(JavaCallKind kind);

/// One operation as the recorder saw it.
struct RecordedJavaCall {
    /// The operation.
    JavaCallKind kind;
    /// The class named, or the class of the object called.
    std::string className;
    /// The field or method; empty for FindClass, NewObject and the releases.
    std::string member;
    /// The arguments, objects as references.
    std::vector<JavaValue> args;
    friend bool operator==(const RecordedJavaCall&, const RecordedJavaCall&) = default;
};

/// Records, then answers: a scripted answer or failure for (class, member) first; otherwise
/// the inner runtime; without one, every class exists, fields and methods give null and new
/// objects are the recorder's own. Thread-safe.
class RecordingRuntime final : public JavaRuntime {
public:
    /// Wraps `inner`, or stands alone when it is null.
    explicit RecordingRuntime(std::shared_ptr<JavaRuntime> inner = nullptr);

    /// JavaRuntime: each operation is recorded first, then answered as the class comment says.
    ClassRef FindClass(std::string_view name) override;
    JavaValue GetStaticField(const ClassRef& cls, std::string_view field) override;
    JavaValue CallStatic(const ClassRef& cls, std::string_view method,
                         const std::vector<JavaValue>& args) override;
    JavaValue Call(const ObjectRef& object, std::string_view method,
                   const std::vector<JavaValue>& args) override;
    ObjectRef NewObject(const ClassRef& cls, const std::vector<JavaValue>& args) override;
    void ReleaseClass(const ClassRef& cls) override;
    void ReleaseObject(const ObjectRef& object) override;

    /// Every operation so far, in order.
    std::vector<RecordedJavaCall> Calls() const;
    /// The recorded operations without the handle bookkeeping (FindClass and the releases).
    std::vector<RecordedJavaCall> MemberCalls() const;
    /// Forgets the recorded operations.
    void Clear();

    /// From now on (className, member) answers `value`. For FindClass and NewObject the member
    /// is empty; a FindClass answer is ignored, use Throw to make a class missing.
    void Answer(std::string_view className, std::string_view member, JavaValue value);
    /// From now on (className, member) throws JavaException(message).
    void Throw(std::string_view className, std::string_view member, std::string message);
    /// An object of `className` that only this recorder knows; calls on it answer null unless
    /// scripted. It may be handed out and released any number of times.
    ObjectRef MakeObject(std::string_view className);

private:
    struct Script {
        bool throws = false;
        JavaValue value;
        std::string message;
    };

    void Record(JavaCallKind kind, std::string className, std::string member,
                std::vector<JavaValue> args);
    const Script* FindScript(std::string_view className, std::string_view member) const;
    bool IsOwn(std::uint64_t id, bool isClass) const;

    const std::shared_ptr<JavaRuntime> m_inner;

    // Guards every member below: tests may call in from SDK threads.
    mutable std::mutex m_mutex;
    std::vector<RecordedJavaCall> m_calls;
    std::map<std::pair<std::string, std::string>, Script, std::less<>> m_scripts;
    // Ids the recorder made itself; releasing them never reaches the inner runtime.
    std::set<std::uint64_t> m_ownClasses;
    std::set<std::uint64_t> m_ownObjects;
    // Own ids count down from the top so they never meet an inner runtime's ids.
    std::uint64_t m_nextOwnId = ~std::uint64_t{0};
};

}  // namespace lh::java
