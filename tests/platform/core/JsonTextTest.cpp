// Parsing JSON from files: every error names line and column (number overflow included), and
// nesting beyond the limit is refused where it starts, before anything recurses over it.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonText.hpp"

namespace lh {
namespace {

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
    ASSERT_TRUE(JsonText::Parse(Nested(JsonText::kMaxDepth, "[", "7", "]"), out, error)) << error;
    const nlohmann::json* inner = &out;
    for (int i = 0; i < JsonText::kMaxDepth; ++i) inner = &(*inner)[0];
    EXPECT_EQ(*inner, 7);

    ASSERT_TRUE(JsonText::Parse("{\"s\": \"[[{{\", \"n\": [1.5, -2]}", out, error)) << error;
    EXPECT_EQ(out, nlohmann::json::parse("{\"s\": \"[[{{\", \"n\": [1.5, -2]}"));
}

}  // namespace
}  // namespace lh
