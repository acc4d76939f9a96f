/*
 * Turns a caught exception into text: its bare message, or a chain of type and message from the
 * outermost exception inwards.
 */
#include "ads/ExceptionText.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace lh {

namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so the buffer goes back through free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // A failed demangling falls back to the raw type name.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void AppendTrace(std::string& out, const std::exception& error) {
    out += TypeName(typeid(error)) + ": " + error.what();
    // rethrow_if_nested would terminate on a nested_exception made with nothing to nest.
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    if (!nested || !nested->nested_ptr()) return;
    // The inner exception can be reached only by throwing it again. Each level recurses once: A
    // holding B gives "A: x", then "caused by: B: y".
    try {
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        out += "\ncaused by: ";
        AppendTrace(out, inner);
    } catch (...) {
        out += "\ncaused by: unknown exception";
    }
}

}  // namespace

std::string ExceptionText::Message(const std::exception_ptr& error) {
    // rethrow_exception must not be given a null pointer.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

std::string ExceptionText::Trace(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return Trace(e);
    } catch (...) {
        return "unknown exception";
    }
}

std::string ExceptionText::Trace(const std::exception& error) {
    std::string out;
    AppendTrace(out, error);
    return out;
}

}  // namespace lh
