/*
 * Renders a bridge value as text by visiting the variant, once for its type and once for its
 * content. Both visitors need an overload for every alternative of JavaValue, so a new alternative
 * does not compile until it is handled here.
 */
#include "platform/java/JavaValue.hpp"

#include <sstream>

namespace lh::java {

std::string JavaTypeName(const JavaValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(std::int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        // A null reference reads the same as monostate, because both stand for Java's null.
        std::string operator()(const ObjectRef& ref) const {
            return ref.IsNull() ? "null" : ref.className;
        }
    };
    return std::visit(Visitor{}, value);
}

std::string DescribeJavaValue(const JavaValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        // The suffix keeps the integer widths apart: an int 5 gives "5", a long 5 gives "5L".
        std::string operator()(std::int64_t i) const { return std::to_string(i) + "L"; }
        // A stream with default format drops trailing zeros and keeps six significant digits: 1.5f
        // gives "1.5f", 2.0f gives "2f".
        std::string operator()(float f) const {
            std::ostringstream out;
            out << f << 'f';
            return out.str();
        }
        std::string operator()(double d) const {
            std::ostringstream out;
            out << d;
            return out.str();
        }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
        std::string operator()(const ObjectRef& ref) const {
            return ref.IsNull() ? "null" : ref.className + "@" + std::to_string(ref.id);
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace lh::java
