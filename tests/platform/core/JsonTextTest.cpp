// Parsing JSON from files: every error names line and column (number overflow included), and
// nesting beyond the limit is refused where it starts, before anything recurses over it.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonText.hpp"

namespace lh {
namespace {

// Puts depth openers before the inner text and as many closers after it: Nested(2, "[", "7", "]")
// gives [[7]].
std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonText, ErrorsSayWhatAndWhereAndLeaveNothingParsed) {
    constexpr int kLimit = JsonText::kMaxDepth;
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // the whole error
    };
    // Columns count from 1. The overflowing number follows the 14 characters of {"timeScale": and
    // its space, hence column 15. In the string case the prefix takes 11 characters and is itself
    // one level, so the 256th nested object is the one too many; each opener takes 5 characters,
    // which puts it at 12 + 255 * 5 = 1287. Without the prefix the 257th opener is refused, at 1 +
    // 256 * 5 = 1281.
    const Case cases[] = {
        {"syntax, second line", "{\"a\": 1,\n \"b\": }",
         "not valid JSON at line 2, column 7: syntax error while parsing value - unexpected '}'; "
         "expected '[', '{', or a literal"},
        {"empty text", "",
         "not valid JSON at line 1, column 1: syntax error while parsing value - "
         "unexpected end of input; expected '[', '{', or a literal"},
        // The library names no place for a number too large for a double: here, its start.
        {"number overflow in an object", "{\"timeScale\": 1e999}",
         "not valid JSON at line 1, column 15: number overflow parsing '1e999'"},
        {"bare overflowing number", "\n  1e1021",
         "not valid JSON at line 2, column 3: number overflow parsing '1e1021'"},
        {"arrays one level too deep", Nested(kLimit + 1, "[", "", "]"),
         "arrays and objects nested deeper than 256 levels at line 1, column 257"},
        // Brackets inside strings, escaped quotes included, are no nesting.
        {"objects too deep after a string with brackets",
         "{\"k\\\"[[{\": " + Nested(kLimit, "{\"a\":", "1", "}") + "}",
         "arrays and objects nested deeper than 256 levels at line 1, column " +
             std::to_string(12 + (kLimit - 1) * 5)},
        {"a hundred thousand objects deep", Nested(100000, "{\"a\":", "1", "}"),
         "arrays and objects nested deeper than 256 levels at line 1, column " +
             std::to_string(1 + kLimit * 5)},
    };
    for (const Case& c : cases) {
        // Starts out filled, so the null check below shows that a failed parse clears the result.
        nlohmann::json out = {{"left", "over"}};
        std::string error;
        EXPECT_FALSE(JsonText::Parse(c.text, out, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_TRUE(out.is_null()) << c.what;
    }
}

TEST(JsonText, ParsesDocumentsUpToTheDepthLimit) {
    nlohmann::json out;
    std::string error;
    // Exactly the limit is accepted; one level more is refused in the test above.
    ASSERT_TRUE(JsonText::Parse(Nested(JsonText::kMaxDepth, "[", "7", "]"), out, error)) << error;
    const nlohmann::json* inner = &out;
    // Steps through the first element of each array, once per level, and ends on the innermost 7.
    for (int i = 0; i < JsonText::kMaxDepth; ++i) inner = &(*inner)[0];
    EXPECT_EQ(*inner, 7);

    ASSERT_TRUE(JsonText::Parse("{\"s\": \"[[{{\", \"n\": [1.5, -2]}", out, error)) << error;
    EXPECT_EQ(out, nlohmann::json::parse("{\"s\": \"[[{{\", \"n\": [1.5, -2]}"));
}

TEST(JsonText, AMemberIsTheValueTheWholeDocumentGivesItsKey) {
    // Covers the key inside other members and arrays, which must not match; a missing key; a null
    // value, which still counts as found; repeated keys, where the last one wins; and roots that
    // are no object, which parse without error but find nothing.
    const char* texts[] = {
        R"({"a": {"sprites": 1}, "sprites": {"x": [1, {"sprites": 2}]}, "b": [{"sprites": 3}]})",
        R"({"a": 1})",
        R"({"sprites": null})",
        R"({"sprites": 5, "z": "s"})",
        R"({"sprites": {"a": 1}, "sprites": [2, []]})",
        R"({"sprites": [1], "sprites": "last"})",
        R"([{"sprites": 1}])",
        R"("sprites")",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        nlohmann::json whole;
        std::string error;
        // The full parse is the reference that the member is compared with.
        ASSERT_TRUE(JsonText::Parse(text, whole, error)) << error;
        JsonText::Member member;
        ASSERT_TRUE(JsonText::ParseMember(text, "sprites", member, error)) << error;
        EXPECT_EQ(member.rootIsObject, whole.is_object());
        EXPECT_EQ(member.found, whole.is_object() && whole.contains("sprites"));
        // The key is looked up only when found, since indexing an array or string root by key
        // throws.
        EXPECT_EQ(member.value, member.found ? whole["sprites"] : nlohmann::json());
    }
}

TEST(JsonText, AMemberIsRefusedWithTheErrorsOfTheWholeDocument) {
    // The errors lie inside the wanted member, before it, after it and behind the whole document,
    // so a parser that stopped once it had the member would miss some. The last text reaches 257
    // levels: one object and 256 arrays.
    const std::string texts[] = {
        "{\"sprites\": {\"a\": 1,\n \"b\": }}",
        "{\"other\": [1, }, \"sprites\": {}}",
        "{\"sprites\": {}, \"n\": 1e999}",
        "{\"sprites\": {}} trailing",
        "{\"deep\": " + Nested(JsonText::kMaxDepth, "[", "", "]") + ", \"sprites\": 1}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        nlohmann::json whole;
        std::string wholeError, memberError;
        ASSERT_FALSE(JsonText::Parse(text, whole, wholeError));
        // Filled beforehand, so the checks below show that a refusal resets found and value.
        JsonText::Member member{true, true, 7};
        EXPECT_FALSE(JsonText::ParseMember(text, "sprites", member, memberError));
        // Comparing the whole text also holds both parsers to the same line and column.
        EXPECT_EQ(memberError, wholeError);
        EXPECT_FALSE(member.found);
        EXPECT_TRUE(member.value.is_null());
    }
}

}  // namespace
}  // namespace lh
