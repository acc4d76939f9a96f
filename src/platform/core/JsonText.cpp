#include "platform/core/JsonText.hpp"

#include <algorithm>
#include <cstddef>

namespace lh {

namespace {

using nlohmann::json;

// "line 3, column 5" of the byte at `index` (both counted from 1).
std::string Where(std::string_view text, std::size_t index) {
    index = std::min(index, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1);
}

// The library's message without its "[json.exception.parse_error.101] parse error at ...: "
// lead, whose position counts differently for each kind of error.
std::string Reason(const json::exception& ex) {
    std::string_view what = ex.what();
    if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    if (dynamic_cast<const json::parse_error*>(&ex))
        if (auto end = what.find(": "); end != std::string_view::npos) what.remove_prefix(end + 2);
    return std::string(what);
}

// Byte index of the first bracket that opens level kMaxDepth + 1, in text the parser has
// accepted up to there; the text's end when there is none.
std::size_t FirstTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonText::kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// A first pass that builds nothing: it finds where the text goes wrong, and stops at the
// first level too deep before the document parser would build it.
class Checker final : public json::json_sax_t {
public:
    explicit Checker(std::string_view text) : m_text(text) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const json::exception& ex) override {
        // A syntax error is at the last character read; a number that overflows is the
        // token just read, whose start is the place to look.
        const bool syntax = dynamic_cast<const json::parse_error*>(&ex) != nullptr;
        const std::size_t index = syntax ? (position > 0 ? position - 1 : 0)
                                         : position - std::min(position, lastToken.size());
        m_error = "not valid JSON at " + Where(m_text, index) + ": " + Reason(ex);
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    bool Open() {
        if (++m_depth <= JsonText::kMaxDepth) return true;
        m_error = "arrays and objects nested deeper than " + std::to_string(JsonText::kMaxDepth) +
                  " levels at " + Where(m_text, FirstTooDeep(m_text));
        return false;
    }
    bool Close() {
        --m_depth;
        return true;
    }

    std::string_view m_text;
    int m_depth = 0;
    std::string m_error;
};

}  // namespace

bool JsonText::Parse(std::string_view text, nlohmann::json& out, std::string& error) {
    out = nullptr;
    Checker checker(text);
    try {
        if (!json::sax_parse(text.begin(), text.end(), &checker)) {
            error = checker.error().empty() ? "not valid JSON" : checker.error();
            return false;
        }
        out = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // The checker has seen the text whole, so this is out of the ordinary; still a value.
        out = nullptr;
        error = "not valid JSON: " + Reason(e);
        return false;
    }
    return true;
}

}  // namespace lh
