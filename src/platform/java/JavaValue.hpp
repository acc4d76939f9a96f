#pragma once
// Values that cross the Java bridge: Java primitives, strings, and references to Java classes
// and objects held by a runtime.

#include <cstdint>
#include <string>
#include <variant>

namespace lh::java {

/// A runtime's handle to a Java class. Id 0 is no class.
struct ClassRef {
    /// The runtime's number for the handle.
    std::uint64_t id = 0;
    /// Fully qualified name, e.g. "android.widget.Toast".
    std::string name;
    friend bool operator==(const ClassRef&, const ClassRef&) = default;
};

/// A runtime's reference to a Java object. Id 0 is Java's null.
struct ObjectRef {
    /// The runtime's number for the reference.
    std::uint64_t id = 0;
    /// Fully qualified name of the object's class; empty for null.
    std::string className;
    /// True for Java's null.
    bool IsNull() const { return id == 0; }
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

/// An argument or result: null (monostate), boolean, int, long, float, double, String or an
/// object reference.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double,
                               std::string, ObjectRef>;

/// The Java type of a value: "null", "boolean", "int", "long", "float", "double", "String" or
/// the object's class name.
std::string JavaTypeName(const JavaValue& value);

/// The value as a test or an error message shows it: "null", "true", "1", "\"text\"",
/// "android.widget.Toast@4".
std::string DescribeJavaValue(const JavaValue& value);

}  // namespace lh::java
