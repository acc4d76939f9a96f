// The worlds over the level list: what the worlds file says, held against the list it groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/LevelCatalog.hpp"

namespace lh {
namespace {

// Gives LevelCatalog::FromText a worlds file as text together with a level count, then compares
// the worlds it builds and the problems it reports with a table row. The file counts levels from 1
// and the catalog from 0, so "first": 9 with "count": 8 is expected as "B 8 8". Worlds must match
// exactly, while problems must match in number and order but only by a piece of their text. A
// separate test checks the lookups by level, including indices outside the list.
struct Case {
    const char* what;
    const char* text;
    int levels;
    std::vector<std::string> worlds;  // "name first count", 0-based first
    std::vector<std::string> problems;  // a piece of each problem, in order
};

// Turns each world into one string so that a row can state its expectation in a line. The count is
// what is left after cutting to the list: world A of 8 levels over a list of 3 reads "A 0 3".
std::vector<std::string> Describe(const LevelCatalog& catalog) {
    std::vector<std::string> out;
    for (const ::lh::LevelWorld& w : catalog.worlds())
        out.push_back(w.name + " " + std::to_string(w.first) + " " + std::to_string(w.count));
    return out;
}

// The worlds cover levels 1 to 8, 9 to 16 and 17 to 24, so the level count alone makes the file
// fit, fall short or leave levels over. Only A names its music, and a full list still reports no
// problem for B and C.
constexpr const char* kThree =
    R"({"worlds": [{"name": "A", "first": 1, "count": 8, "music": "a"},
                   {"name": "B", "first": 9, "count": 8}, {"name": "C", "first": 17, "count": 8}]})";

// A world left out does not move the next expected start: when A lacks its count, B may still
// start at level 1. When A covers 1 to 2 and B starts at 4, B is dropped and levels 3 to 4 go to a
// last page. That page is called "More levels" after other worlds and "Levels" when it stands
// alone; with no level at all there is no page.
TEST(LevelCatalog, EveryLevelOfTheListIsInExactlyOneWorldWhateverTheFileSays) {
    const Case cases[] = {
        {"file and list agree; unknown keys ignored", kThree, 24, {"A 0 8", "B 8 8", "C 16 8"}, {}},
        {"a short list shows what exists", kThree, 3, {"A 0 3"},
         {"world 1 (\"A\"): only 3 of its 8 levels", "world 2 (\"B\"): none of its levels 9 to 16",
          "world 3 (\"C\"): none of its levels 17 to 24"}},
        {"a long list puts the rest on a last page", kThree, 26,
         {"A 0 8", "B 8 8", "C 16 8", "More levels 24 2"}, {"levels 25 to 26 of the level list belong to no world"}},
        {"a world that does not follow the one before is left out",
         R"({"worlds": [{"name": "A", "first": 1, "count": 2}, {"name": "B", "first": 4, "count": 2}]})", 4,
         {"A 0 2", "More levels 2 2"}, {"world 2 (\"B\"): starts at level 4", "levels 3 to 4"}},
        {"a world without a count is left out",
         R"({"worlds": [{"name": "A", "first": 1}, {"name": "B", "first": 1, "count": 3}]})", 3, {"B 0 3"},
         {"world 1 (\"A\"): needs a \"name\""}},
        {"a count given as text is left out",
         R"({"worlds": [{"name": "A", "first": 1, "count": "3"}]})", 3, {"Levels 0 3"},
         {"world 1 (\"A\"): needs", "levels 1 to 3 of the level list belong to no world"}},
        {"not JSON", "{\"worlds\": [", 2, {"Levels 0 2"}, {"not valid JSON"}},
        {"no worlds list", R"({"world": []})", 2, {"Levels 0 2"}, {"expected {\"worlds\""}},
        {"no level at all", kThree, 0, {}, {"none of its levels 1 to 8", "none", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        const LevelCatalog catalog = LevelCatalog::FromText(c.text, "levels/worlds.json", c.levels, problems);
        EXPECT_EQ(Describe(catalog), c.worlds);
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(problems.size(), c.problems.size()) << ::testing::PrintToString(problems);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            // rfind from position 0 matches only at the start, so every problem must open with the
            // name given to FromText.
            EXPECT_EQ(problems[i].rfind("levels/worlds.json: ", 0), 0u) << problems[i];
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
        }
    }
}

TEST(LevelCatalog, TheLastLevelOfEachWorldEndsIt) {
    std::vector<std::string> problems;
    const LevelCatalog catalog = LevelCatalog::FromText(kThree, "w", 24, problems);
    std::vector<int> last;
    // The loop goes one step past both ends of the levels 0 to 23; neither -1 nor 24 may count as
    // the end of a world.
    for (int level = -1; level <= 24; ++level)
        if (catalog.IsLastOfWorld(level)) last.push_back(level);
    EXPECT_EQ(last, (std::vector<int>{7, 15, 23}));
    // Index 8 is the ninth level, the first of B, which is world 1 counted from 0; index 24 is
    // past the list and belongs to none.
    EXPECT_EQ(catalog.WorldOf(8), 1);
    EXPECT_EQ(catalog.WorldOf(24), -1);
}

}  // namespace
}  // namespace lh
