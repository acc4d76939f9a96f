#pragma once
// JSON text from files a user can hand us (simulator settings, recordings), parsed with two
// guards the library lacks: every error names its line and column, a number too large for a
// double included; and arrays and objects nested deeper than kMaxDepth are refused, because
// the library's copy, comparison and dump recurse once per level and would run out of stack.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lh {

/// Parses JSON text with positions in every error and a bound on nesting.
class JsonText {
public:
    /// Deepest nesting of arrays and objects accepted; far beyond any file of ours.
    static constexpr int kMaxDepth = 256;

    /// Parses `text` into `out`; false with `error` saying what is wrong and where, e.g.
    /// "not valid JSON at line 3, column 5: syntax error ...". `out` is null on failure.
    static bool Parse(std::string_view text, nlohmann::json& out, std::string& error);

    /// One top-level entry of a JSON object, and what the text's root is.
    struct Member {
        bool rootIsObject = false;  ///< the text is a JSON object
        bool found = false;         ///< the object has the key (its value may be null)
        nlohmann::json value;       ///< the key's value (the last one when it repeats)
    };
    /// Checks `text` as Parse does, with the same errors, but builds only the value of the root
    /// object's `key`: for files of which one entry is read, whose other entries cost the
    /// building of a document for nothing.
    static bool ParseMember(std::string_view text, std::string_view key, Member& out,
                            std::string& error);
};

}  // namespace lh
