#pragma once
// Arguments a button binding or a delayed call can pass to a registered method.

#include <string>
#include <variant>

namespace lh {

/// No argument, or one int, float, string or bool.
using MethodArg = std::variant<std::monostate, int, float, std::string, bool>;

/// Name of the kind an argument holds ("none", "int", "float", "string", "bool").
const char* MethodArgKindName(std::size_t variantIndex);

}  // namespace lh
