/*
 * Generates clips with SoundSynth and measures the 16-bit samples, since the result can't be
 * compared with a recording. Most tests go through Make, which fails the test on an error, then
 * judge loudness with Rms and pitch with Crossings over windows given in seconds. The tests of the
 * game's clips and of bad requests call Generate themselves, because they need its return value
 * and error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/desktop/SoundSynth.hpp"

namespace lh::desktop {
namespace {

constexpr int kRate = SoundSynth::kSampleRate;

// The default parameters are a null JSON value, which Generate takes as no parameters given. A
// failure is recorded with EXPECT because gtest's ASSERT can't be used in a function that returns
// a value, so the caller then goes on with whatever out holds.
std::vector<std::int16_t> Make(const std::string& generator, float seconds,
                               const nlohmann::json& parameters = {}) {
    std::vector<std::int16_t> out;
    std::string error;
    EXPECT_TRUE(SoundSynth::Generate(generator, parameters, seconds, kRate, out, error)) << error;
    return out;
}

// Loudness as a share of full scale: a steady 16384 gives 0.5. The end is cut to the clip's
// length, and a window with no samples in it gives 0 instead of dividing by zero.
double Rms(const std::vector<std::int16_t>& s, double from, double to) {
    auto a = static_cast<std::size_t>(from * kRate),
         b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) / 32768 : 0;
}

// Crossings of zero per second: a rough pitch, enough to tell rising from falling.
double Crossings(const std::vector<std::int16_t>& s, double from, double to) {
    auto a = static_cast<std::size_t>(from * kRate),
         b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    int n = 0;
    // Zero counts as positive, so -3, 0, 5 is one crossing, not two. A pure tone crosses twice per
    // cycle: 440 Hz gives about 880.
    for (std::size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / (to - from);
}

TEST(SoundSynth, EveryClipOfTheGameLoadsAndSoundsForItsWholeLength) {
    namespace fs = std::filesystem;
    // Every entry in this folder must load as a clip, so a file of another kind put here fails the
    // test.
    fs::path audio = fs::path(LEDGEHOP_SOURCE_DIR) / "assets/audio";
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(audio)) {
        std::string error;
        auto clip = AudioClip::Load(entry.path(), error);
        ASSERT_TRUE(clip) << entry.path() << ": " << error;
        std::vector<std::int16_t> pcm;
        ASSERT_TRUE(SoundSynth::Generate(clip->generator(), clip->parameters(), clip->length(),
                                         kRate, pcm, error))
            << clip->name() << ": " << error;
        // The length is rounded to the nearest sample, not cut, so a product that lands just below
        // a whole number loses nothing.
        EXPECT_EQ(pcm.size(), static_cast<std::size_t>(std::lround(clip->length() * kRate)))
            << clip->name();
        EXPECT_GT(Rms(pcm, 0, clip->length()), 0.02) << clip->name() << " is (nearly) silent";
        // Counted so that an empty folder can't pass by checking nothing.
        ++clips;
    }
    // buttonClick, toggle, LevelClear, levelfail, jump, coinpick, parti, explosion, unlock,
    // footsteps, loose, three celebrations and the music of the three worlds.
    EXPECT_EQ(clips, 17);
}

TEST(SoundSynth, ClipsHaveTheShapeTheirNamesPromise) {
    auto jump = Make("jump", 0.28f);
    EXPECT_GT(Crossings(jump, 0.12, 0.2), 1.5 * Crossings(jump, 0.0, 0.08)) << "a jump rises";

    auto coin = Make("coin", 0.45f);
    EXPECT_GT(Crossings(coin, 0.1, 0.2), 1.2 * Crossings(coin, 0.0, 0.07))
        << "ding, then a higher ding";

    auto fail = Make("fail", 1.4f);
    EXPECT_LT(Crossings(fail, 0.5, 0.8), Crossings(fail, 0.0, 0.18)) << "a failure falls";

    auto boom = Make("explosion", 1.3f);
    // A factor of 4 is a fall of about 12 dB between the first fifth of a second and the tail.
    EXPECT_GT(Rms(boom, 0.0, 0.2), 4 * Rms(boom, 1.0, 1.3)) << "an explosion dies away";

    auto click = Make("click", 0.08f);
    EXPECT_LT(Rms(click, 0.05, 0.08), 0.01) << "a click is over at once";
}

TEST(SoundSynth, LoopsJoinWithoutASeam) {
    for (const char* generator : {"music", "footsteps"}) {
        float seconds = std::string(generator) == "music" ? 16.0f : 0.5f;
        auto pcm = Make(generator, seconds);
        // The last sample runs on into the first as neighbouring samples do elsewhere.
        int jump = std::abs(int(pcm.back()) - int(pcm.front()));
        // The largest step between neighbours inside the clip is the measure for the seam: a wrap
        // from last to first no bigger than that doesn't stand out as a click.
        int steepest = 0;
        for (std::size_t i = 1; i < pcm.size(); ++i)
            steepest = std::max(steepest, std::abs(int(pcm[i]) - int(pcm[i - 1])));
        EXPECT_LE(jump, steepest) << generator;
    }
    for (int style : {0, 1, 2}) {
        auto music = Make("music", 16.0f, {{"style", style}});
        // A fixed limit here, about 6% of full scale, whatever steps the tune itself takes.
        EXPECT_LE(std::abs(int(music.back()) - int(music.front())), 2000) << "style " << style;
        EXPECT_GT(Rms(music, 0, 2), 0.05) << "style " << style;
        EXPECT_GT(Rms(music, 14, 16), 0.05) << "the tune of style " << style << " plays to the end";
    }
    // Each world has a tune of its own; style 0 is the tune without the parameter.
    EXPECT_EQ(Make("music", 4.0f), Make("music", 4.0f, {{"style", 0}}));
    // Both clips have the same length, so unequal vectors mean that the samples themselves differ.
    EXPECT_NE(Make("music", 4.0f, {{"style", 1}}), Make("music", 4.0f, {{"style", 2}}));
    EXPECT_NE(Make("music", 4.0f), Make("music", 4.0f, {{"style", 1}}));
}

TEST(SoundSynth, SameRequestSameSamplesAndParametersChangeThem) {
    // Whole vectors are compared, so any noise in the sound has to come out the same on every
    // call.
    EXPECT_EQ(Make("explosion", 0.5f), Make("explosion", 0.5f));
    EXPECT_NE(Make("coin", 0.3f, {{"pitch", 988}}), Make("coin", 0.3f, {{"pitch", 1400}}));
    EXPECT_NE(Make("celebration", 1.0f, {{"variant", 0}}),
              Make("celebration", 1.0f, {{"variant", 2}}));
}

TEST(SoundSynth, BadRequestsNameWhatIsWrong) {
    struct Case {
        const char* generator;
        nlohmann::json parameters;
        float seconds;
        const char* fragment;
    };
    // Each row breaks one rule. The lengths 0 and 301 lie on either side of the accepted range,
    // and a pitch of 5 has the right type but is below the minimum of 100.
    const Case cases[] = {
        {"kazoo", {}, 1, "unknown generator \"kazoo\""},
        {"coin", {{"pitch", "high"}}, 1, "parameter \"pitch\" must be a number"},
        {"coin", {{"pitch", 5}}, 1, "parameter \"pitch\" must be a number from 100"},
        {"jump", {{"height", 3}}, 1, "unknown parameter \"height\" (expected from, to)"},
        {"click", {}, 0, "length must be above 0"},
        {"music", {}, 301, "longer than the longest clip, 300 s"},
        {"click", nlohmann::json::array(), 1, "parameters must be an object"},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> out;
        std::string error;
        EXPECT_FALSE(SoundSynth::Generate(c.generator, c.parameters, c.seconds, kRate, out, error));
        // Only a fragment is matched, so the rest of the message can be reworded without breaking
        // the test.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lh::desktop
