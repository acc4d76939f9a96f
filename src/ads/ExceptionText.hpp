#pragma once
// How the kit writes a caught exception as text.

#include <exception>
#include <string>

namespace lh {

/// The text forms of a caught exception. A C++ exception carries no stack trace, so where the
/// kit hands on a "stack trace" it hands the exception's type and message instead, followed by
/// those of the exceptions nested inside it.
class ExceptionText {
public:
    /// The message: what() of a std::exception, empty for anything else.
    static std::string Message(const std::exception_ptr& error);
    /// "<type>: <message>", then one "caused by: <type>: <message>" line per nested exception;
    /// "unknown exception" for a thrown value that is not a std::exception.
    static std::string Trace(const std::exception_ptr& error);
    /// The same for an exception at hand.
    static std::string Trace(const std::exception& error);
};

}  // namespace lh
