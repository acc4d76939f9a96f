#pragma once
// A failure inside the Java bridge, as Java reports it: a missing class or member, a wrong
// argument, a null reference, or an exception thrown by the Java code itself.

#include <stdexcept>
#include <string>

namespace lh::java {

/// A Java exception that reached native code. what() is "java.lang.Kind: detail".
class JavaException : public std::runtime_error {
public:
    /// `message` in Java's form, "java.lang.Kind: detail".
    explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lh::java
