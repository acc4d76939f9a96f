#pragma once
// The Java virtual machine as the bridge sees it: a few JNI-like operations, implemented on
// Android by JNI and on the desktop by an emulation of the classes the kit calls. One runtime
// is current for the process; tests put a recording one in its place.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/java/JavaValue.hpp"

namespace lh::java {

/// One Java virtual machine. Every operation is safe to call from any thread; every failure is
/// a JavaException.
class JavaRuntime {
public:
    /// Implementations are owned through this interface.
    virtual ~JavaRuntime() = default;

    /// A new handle to the class `name`; ClassNotFoundException when it does not exist.
    virtual ClassRef FindClass(std::string_view name) = 0;
    /// The value of a static field.
    virtual JavaValue GetStaticField(const ClassRef& cls, std::string_view field) = 0;
    /// Calls a static method; a returned object is a new reference that the caller releases.
    virtual JavaValue CallStatic(const ClassRef& cls, std::string_view method,
                                 const std::vector<JavaValue>& args) = 0;
    /// Calls a method of an object; a returned object is a new reference.
    virtual JavaValue Call(const ObjectRef& object, std::string_view method,
                           const std::vector<JavaValue>& args) = 0;
    /// Constructs an object of `cls` with a constructor that takes `args`.
    virtual ObjectRef NewObject(const ClassRef& cls, const std::vector<JavaValue>& args) = 0;
    /// Drops a class handle; using it afterwards fails.
    virtual void ReleaseClass(const ClassRef& cls) = 0;
    /// Drops an object reference; using it afterwards fails. The object lives on while other
    /// references to it exist.
    virtual void ReleaseObject(const ObjectRef& object) = 0;

    /// Makes `runtime` the process's current runtime (none when null); returns the previous one.
    static std::shared_ptr<JavaRuntime> Install(std::shared_ptr<JavaRuntime> runtime);
    /// The current runtime, or null when none is installed. Any thread.
    static std::shared_ptr<JavaRuntime> Current();
};

}  // namespace lh::java
