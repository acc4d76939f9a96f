#include "platform/core/JsonText.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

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

// Receives the events of a whole document and builds only the value of one key of its root
// object; the rest is dropped as it is read.
class MemberSink {
public:
    MemberSink(std::string_view key, JsonText::Member& out)
        : m_key(key), m_out(out), m_dom(out.value, false) {}

    bool null() { return Value([&] { return m_dom.null(); }); }
    bool boolean(bool v) { return Value([&] { return m_dom.boolean(v); }); }
    bool number_integer(json::number_integer_t v) {
        return Value([&] { return m_dom.number_integer(v); });
    }
    bool number_unsigned(json::number_unsigned_t v) {
        return Value([&] { return m_dom.number_unsigned(v); });
    }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        return Value([&] { return m_dom.number_float(v, text); });
    }
    bool string(json::string_t& v) { return Value([&] { return m_dom.string(v); }); }
    bool binary(json::binary_t& v) { return Value([&] { return m_dom.binary(v); }); }
    bool key(json::string_t& k) {
        if (m_capturing) return m_dom.key(k);
        m_next = m_level == 1 && m_out.rootIsObject && k == m_key;
        return true;
    }
    bool start_object(std::size_t size) {
        return Open(true, [&] { return m_dom.start_object(size); });
    }
    bool end_object() { return Close([&] { return m_dom.end_object(); }); }
    bool start_array(std::size_t size) {
        return Open(false, [&] { return m_dom.start_array(size); });
    }
    bool end_array() { return Close([&] { return m_dom.end_array(); }); }

private:
    template <class Build>
    bool Value(Build build) {
        if (!m_capturing && !m_next) return true;
        if (m_next) Found();
        return build();
    }
    template <class Build>
    bool Open(bool object, Build build) {
        if (++m_level == 1) m_out.rootIsObject = object;
        if (m_next) {
            Found();
            m_capturing = true;
            m_captureLevel = m_level;
        }
        return !m_capturing || build();
    }
    template <class Build>
    bool Close(Build build) {
        bool ok = !m_capturing || build();
        if (m_capturing && m_level == m_captureLevel) m_capturing = false;
        --m_level;
        return ok;
    }
    void Found() {
        m_next = false;
        m_out.found = true;
        m_out.value = nullptr;  // a repeated key replaces the value, as in a document
    }

    std::string_view m_key;
    JsonText::Member& m_out;
    nlohmann::detail::json_sax_dom_parser<json> m_dom;
    int m_level = 0;           // arrays and objects open, the root's included
    bool m_next = false;       // the next value is the key's
    bool m_capturing = false;  // inside the key's array or object
    int m_captureLevel = 0;    // the level at which the key's value opened
};

// Hands the events of a parse to `Sink` in the one pass that guards it: a level deeper than
// kMaxDepth is refused before it is built, and the library's errors are given with line and
// column.
template <class Sink>
class GuardedBuilder {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    template <class... Args>
    explicit GuardedBuilder(std::string_view text, Args&&... sink)
        : m_text(text), m_sink(std::forward<Args>(sink)...) {}

    bool null() { return m_sink.null(); }
    bool boolean(bool value) { return m_sink.boolean(value); }
    bool number_integer(number_integer_t value) { return m_sink.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return m_sink.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return m_sink.number_float(value, text);
    }
    bool string(string_t& value) { return m_sink.string(value); }
    bool binary(binary_t& value) { return m_sink.binary(value); }
    bool key(string_t& value) { return m_sink.key(value); }
    bool start_object(std::size_t size) { return Open() && m_sink.start_object(size); }
    bool end_object() {
        --m_depth;
        return m_sink.end_object();
    }
    bool start_array(std::size_t size) { return Open() && m_sink.start_array(size); }
    bool end_array() {
        --m_depth;
        return m_sink.end_array();
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const json::exception& ex) {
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

    std::string_view m_text;
    Sink m_sink;
    int m_depth = 0;
    std::string m_error;
};

// Runs a guarded parse of `text` into the sink made of `sink`; `reset` empties what the sink
// filled when the parse fails.
template <class Sink, class Reset, class... Args>
bool GuardedParse(std::string_view text, std::string& error, Reset reset, Args&&... sink) {
    reset();
    try {
        GuardedBuilder<Sink> builder(text, std::forward<Args>(sink)...);
        if (!json::sax_parse(text.begin(), text.end(), &builder)) {
            reset();  // what was built before the fault
            error = builder.error().empty() ? "not valid JSON" : builder.error();
            return false;
        }
    } catch (const json::exception& e) {
        reset();
        error = "not valid JSON: " + Reason(e);
        return false;
    }
    return true;
}

}  // namespace

bool JsonText::Parse(std::string_view text, nlohmann::json& out, std::string& error) {
    using Dom = nlohmann::detail::json_sax_dom_parser<json>;
    return GuardedParse<Dom>(text, error, [&] { out = nullptr; }, out, false);
}

bool JsonText::ParseMember(std::string_view text, std::string_view key, Member& out,
                           std::string& error) {
    return GuardedParse<MemberSink>(text, error, [&] { out = Member{}; }, key, out);
}

}  // namespace lh
