/*
 * Feeds argument lists to ParseCommandLine and checks both results it gives: the options stored in
 * a CommandLine and the returned error text, which is empty on success. Good lines are checked
 * option by option, bad ones by a piece of the message they must produce. Nothing is run or opened
 * here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.hpp"

namespace lh {
namespace {

// Puts the program name in front, as main would receive it, so the tests list only the options.
std::string Parse(std::vector<const char*> args, CommandLine& out) {
    args.insert(args.begin(), "ledgehop");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), out);
}

TEST(CommandLine, ReadsEveryOption) {
    CommandLine cl;
    ASSERT_EQ(Parse({"--headless", "--data-dir", "/tmp/d", "--scene", "GamePlay", "--frames",
                     "120", "--seed", "42", "--development", "--offline"},
                    cl),
              "");
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.dataDir->string(), "/tmp/d");
    EXPECT_EQ(*cl.scene, "GamePlay");
    EXPECT_EQ(*cl.frames, 120);
    EXPECT_EQ(*cl.seed, 42u);
    EXPECT_TRUE(cl.development);
    EXPECT_EQ(cl.internet, false);
}

TEST(CommandLine, ReadsTheWindowOptions) {
    CommandLine cl;
    ASSERT_EQ(Parse({"--screenshot", "/tmp/shot.png", "--seconds", "2", "--font", "/f.ttf",
                     "--window", "1600x720"},
                    cl),
              "");
    EXPECT_EQ(cl.screenshot->string(), "/tmp/shot.png");
    EXPECT_EQ(cl.window, (std::pair{1600, 720}));
    EXPECT_EQ(cl.font->string(), "/f.ttf");
    EXPECT_EQ(*cl.seconds, 2);
    // An option that is not given must keep its default; asking for a screenshot does not turn
    // headless on.
    EXPECT_FALSE(cl.headless);
}

TEST(CommandLine, RejectsBadInputNamingTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* fragment;
    };
    // A fragment that is just the option's name checks that the message says which option is
    // wrong; the longer ones also pin the allowed range. 9223372036854775807 still fits a signed
    // 64-bit integer and must fail on the range, while 99999999999999999999 fits no 64-bit integer
    // at all.
    const Case cases[] = {
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "abc"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        // from_chars reads these as numbers; none is a length of run.
        {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 31536000"},
        {{"--seconds", "inf"}, "--seconds needs a number of seconds from 0 to 31536000"},
        {{"--seconds", "-infinity"}, "--seconds"},
        {{"--seconds", "1e300"}, "got \"1e300\""},
        {{"--seconds", "31536001"}, "--seconds"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--frames", "9223372036854775807"}, "--frames needs a whole number from 0 to 1892160000"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--frames", "-0x10"}, "--frames"},
        {{"--frames"},
         "--frames needs a whole number from 0 to 1892160000 (a year at 60 frames a second), got "
         "nothing"},
        {{"--seed", "-3"}, "--seed"},
        {{"--data-dir"}, "--data-dir"},
        {{"--bogus"}, "--bogus"},
        {{"--seconds", "1", "--frames", "2"}, "cannot both"},
        {{"--screenshot"}, "--screenshot"},
        {{"--font"}, "--font"},
        {{"--window", "800"}, "--window"},
        {{"--window", "800x"}, "--window"},
        {{"--window", "0x600"}, "--window"},
        {{"--window", "800x600x2"}, "--window"},
    };
    for (const Case& c : cases) {
        // A fresh CommandLine for each case, so that an option stored by an earlier one cannot
        // cause the error, as a leftover --seconds could beside --frames.
        CommandLine cl;
        std::string error = Parse(c.args, cl);
        // Names the failing case by its value when it has one, otherwise by the option alone.
        const char* shown = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_NE(error.find(c.fragment), std::string::npos) << shown << " gave: " << error;
    }
}

// Both limits are accepted themselves and describe the same length: 365 days of 86400 s are
// 31536000 s, and at 60 frames a second that makes 1892160000 frames.
TEST(CommandLine, TakesTheLongestRunsItAllows) {
    CommandLine seconds, frames;
    ASSERT_EQ(Parse({"--seconds", "31536000"}, seconds), "");
    EXPECT_EQ(*seconds.seconds, 31536000.0);
    ASSERT_EQ(Parse({"--frames", "1892160000"}, frames), "");
    EXPECT_EQ(*frames.frames, 1892160000L);
}

}  // namespace
}  // namespace lh
