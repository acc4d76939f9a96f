/*
 * Checks which sounds an audio source holds as engine frames pass, by reading its voices, its time
 * and isPlaying after a counted number of frames. The fixture tests share a half-second clip built
 * in memory, so the end of a sound can be predicted as a frame count. The clip description tests
 * go from JSON text or temporary files to a clip or an error, and match parts of the error text.
 * The scene test joins the two paths: a scene names clip files, loading resolves them, and the
 * sources then start or stay silent by their playOnAwake.
 */
#include "platform/audio/AudioSource.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/audio/AudioWorld.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/render/TempAssets.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh {
namespace {

// Not exact in binary, so positions summed over many frames are compared with a tolerance.
constexpr float kFrame = 1.0f / 60.0f;

// Plays a one-shot each frame the source is silent, the way a "play only if not playing"
// effect does, and notes the frames it started in.
class OnlyIfSilent : public Behaviour {
public:
    // Must be set before the first frame, since Update uses it without a null test.
    Ref<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    std::vector<std::uint64_t> startFrames;
    void Update() override {
        // A one-shot from an earlier frame keeps this true, so the next start waits until that
        // sound has ended.
        if (source->isPlaying()) return;
        source->PlayOneShot(clip);
        startFrames.push_back(Time::frameCount());
    }
};

class AudioTest : public ::testing::Test {
protected:
    Engine engine;
    // 0.5 s lasts 30 frames of 1/60 s.
    std::shared_ptr<AudioClip> halfSecond = std::make_shared<AudioClip>("click", 0.5f, "click");
    // playOnAwake is true by default, so the helper sets it either way; a test that starts its own
    // sounds passes nothing. The object and its source belong to the engine.
    AudioSource& MakeSource(bool playOnAwake = false) {
        auto& s = engine.CreateObject("Sound").AddComponent<AudioSource>();
        s.playOnAwake = playOnAwake;
        return s;
    }
};

TEST_F(AudioTest, APlayingSourceRefusesPlayIfNotPlayingUntilItsClipEnds) {
    AudioSource& source = MakeSource();
    auto& player = engine.CreateObject("Player").AddComponent<OnlyIfSilent>();
    player.source = &source;
    player.clip = halfSecond;
    engine.Run(90, kFrame);
    // A start in frame 1 lasts 30 frames, so the next ones fall in 1 + 30 = 31 and 31 + 30 = 61.
    // The one after is due in frame 91, just past the 90 frames run.
    EXPECT_EQ(player.startFrames, (std::vector<std::uint64_t>{1, 31, 61}));
    // Silence does not count as not playing.
    source.volume = 0;
    engine.Run(30, kFrame);
    // Frames 91 to 120 ran at volume 0. Had the silent sound counted as ended, a start would have
    // followed in every frame and the last would be 120.
    EXPECT_EQ(player.startFrames.back(), 91u);
}

TEST_F(AudioTest, OneShotsOverlapAndPlayRestartsOnlyTheClip) {
    AudioSource& source = MakeSource();
    source.clip = halfSecond;
    source.volume = 0.5f;
    source.Play();
    engine.Run(10, kFrame);
    source.PlayOneShot(halfSecond, 0.5f);
    source.PlayOneShot(halfSecond);
    // The sound of Play came first, then the two one-shots; the checks below index the voices in
    // that order.
    auto voices = source.Voices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_NEAR(voices[0].position, 10 * kFrame, 1e-6);
    // A one-shot's own volume multiplies the source's: 0.5 * 0.5 = 0.25. Without one it plays at
    // the source's 0.5.
    EXPECT_FLOAT_EQ(voices[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(voices[2].volume, 0.5f);
    std::uint64_t firstId = voices[0].id;

    source.Play();  // from the beginning, as a new sound; the one-shots go on
    voices = source.Voices();
    // Four voices would mean that the old clip sound went on beside the new one, a single voice
    // that Play had cut the one-shots off.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_NE(voices[0].id, firstId);
    EXPECT_FLOAT_EQ(source.time(), 0);

    // No frame runs between muting and reading, so the mute has to reach voices that are already
    // playing.
    source.mute = true;
    for (auto& v : source.Voices()) EXPECT_EQ(v.volume, 0);
    // Unlike Play, Stop ends the one-shots along with the clip.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.Voices().empty());
}

TEST_F(AudioTest, ALoopPlaysUntilStoppedAndItsTimeWraps) {
    AudioSource& source = MakeSource();
    source.clip = halfSecond;
    source.loop = true;
    source.Play();
    engine.Run(45, kFrame);  // 0.75 s: halfway through the second pass
    EXPECT_TRUE(source.isPlaying());
    // 0.75 s less one full pass of 0.5 s; a time that did not wrap would read 0.75.
    EXPECT_NEAR(source.time(), 0.25f, 1e-4);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, GlobalPauseHoldsSoundsInPlaceButTheTimeScaleDoesNot) {
    AudioSource& source = MakeSource();
    source.clip = halfSecond;
    source.Play();
    engine.Run(10, kFrame);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    // 100 frames are more than three lengths of the clip, so only the pause can keep the sound
    // alive. A held sound still counts as playing.
    engine.Run(100, kFrame);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 10 * kFrame, 1e-6);
    AudioListener::SetPause(false);
    // Ten frames were played before the pause, so 19 more make 29 of the clip's 30. The single
    // frame after that ends it.
    engine.Run(19, kFrame);
    EXPECT_TRUE(source.isPlaying());
    engine.Run(1, kFrame);
    EXPECT_FALSE(source.isPlaying());

    // A frozen game (time scale 0, a modal popup) does not freeze its sounds.
    Time::SetTimeScale(0);
    source.Play();
    // Exactly the clip's 30 frames, while game time stands still.
    engine.Run(30, kFrame);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, ASourcePlaysOnBecomingLiveAndFallsSilentWhenItStops) {
    AudioSource& source = MakeSource(true);
    source.clip = halfSecond;  // set after creation: nothing played yet
    EXPECT_FALSE(source.isPlaying());
    // Switching the object off and on makes the source live again, this time with a clip to play.
    source.gameObject().SetActive(false);
    source.gameObject().SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());

    LogCapture log;
    // Keeps the SetEnabled(true) further down from starting a sound by itself.
    source.playOnAwake = false;
    source.Play();
    source.PlayOneShot(halfSecond);
    EXPECT_FALSE(source.isPlaying());
    // One warning for each refused call, Play and PlayOneShot alike.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("\"Sound\": cannot play while disabled"));
    source.SetEnabled(true);
    // The source is enabled again by now, so the missing clip is the only reason left to refuse.
    source.clip.reset();
    source.Play();
    EXPECT_TRUE(log.Contains("Play without a clip"));
}

TEST(AudioClipDescription, ReadsGeneratedAndFileClipsAndNamesWhatIsWrong) {
    std::string error;
    // The name comes from the caller, not from the JSON. A failure gives a null clip and puts the
    // reason in error.
    auto generated = AudioClip::FromJson(
        nlohmann::json::parse(
            R"({"length": 0.25, "generator": "coin", "parameters": {"pitch": 880}})"),
        "coinpick", error);
    ASSERT_TRUE(generated) << error;
    EXPECT_EQ(generated->name(), "coinpick");
    EXPECT_FLOAT_EQ(generated->length(), 0.25f);
    EXPECT_EQ(generated->generator(), "coin");
    EXPECT_EQ(generated->parameters()["pitch"], 880);
    auto file = AudioClip::FromJson(
        nlohmann::json::parse(R"({"length": 94, "file": "audio/music.ogg"})"), "music", error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->file(), "audio/music.ogg");

    // The message is a part of the expected error, not its whole text.
    struct Case {
        const char* json;
        const char* message;
    };
    // The cases cover a length that is missing, zero, too long or not a number; neither or both of
    // generator and file; paths leaving the assets folder through ".." or a leading slash; an
    // unknown key; and values of the wrong type, the root included.
    const Case cases[] = {
        {R"({"generator": "coin"})", "\"length\""},
        {R"({"length": 0, "generator": "coin"})", "above 0"},
        {R"({"length": 100000, "generator": "music"})", "100000 s is longer than the longest clip, 300 s"},
        {R"({"length": "1", "generator": "coin"})", "\"length\""},
        {R"({"length": 1})", "exactly one of"},
        {R"({"length": 1, "generator": "a", "file": "b.ogg"})", "exactly one of"},
        {R"({"length": 1, "file": "../../etc/passwd"})", "inside the assets folder"},
        {R"({"length": 1, "file": "/etc/passwd"})", "inside the assets folder"},
        {R"({"length": 1, "generator": "a", "volume": 2})", "unknown key \"volume\""},
        {R"({"length": 1, "generator": "a", "parameters": 3})", "\"parameters\""},
        {R"([1, 2])", "JSON object"},
    };
    for (const Case& c : cases) {
        // A message left from the case before could otherwise satisfy the search below.
        error.clear();
        EXPECT_FALSE(AudioClip::FromJson(nlohmann::json::parse(c.json), "x", error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(AudioClipDescription, ABrokenFileSaysWhereAndAFifoIsRefusedAtOnce) {
    TempAssets assets;
    // The colon after "generator" is missing, which puts the error on the third line.
    auto bad = assets.Write("audio/bad.json", "{\n  \"length\": 1,\n  \"generator\" \"coin\"\n}");
    std::string error;
    EXPECT_FALSE(AudioClip::Load(bad, error));
    EXPECT_NE(error.find("not valid JSON at line 3"), std::string::npos) << error;
    // mkfifo creates no folders, so this relies on the audio folder made for the file written
    // above.
    const auto pipe = assets.root() / "audio/pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    error.clear();
    // Opening a pipe for reading normally blocks until a writer opens it, and none does here. The
    // file type has to be checked before the open, or the test would hang.
    EXPECT_FALSE(AudioClip::Load(pipe, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(AudioScene, SourcesNameClipFilesThatAreReadOnce) {
    TempAssets assets;
    assets.Write("audio/jump.json", R"({"length": 0.3, "generator": "jump"})");
    assets.Write("audio/broken.json", R"({"length": -1, "generator": "jump"})");
    {
        Engine::Options options;
        options.assetsDir = assets.root();
        Engine engine(std::move(options));
        // Has to come before the scene is built, because the scene names its component type by the
        // string "AudioSource".
        RegisterAudioTypes(engine);
        std::string error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
            {"name": "A", "components": [{"type": "AudioSource",
                "fields": {"clip": "audio/jump.json", "volume": 0.5, "loop": true, "playOnAwake": false}}]},
            {"name": "B", "components": [{"type": "AudioSource", "fields": {"clip": "audio/jump.json"}}]}])"),
                                                                 "sounds");
        ASSERT_EQ(error, "");
        auto* a = engine.Find("A")->GetComponent<AudioSource>();
        auto* b = engine.Find("B")->GetComponent<AudioSource>();
        // Compares addresses: both sources share one clip object rather than holding two equal
        // copies.
        EXPECT_EQ(a->clip, b->clip);
        EXPECT_FLOAT_EQ(a->clip->length(), 0.3f);
        EXPECT_TRUE(a->loop);
        EXPECT_FALSE(a->isPlaying());
        EXPECT_TRUE(b->isPlaying());  // playOnAwake by default
        // Counts over the whole engine: B sounds, and A was told not to play on awake.
        EXPECT_EQ(AudioWorld::Of(engine).Voices().size(), 1u);

        error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
            {"name": "C", "components": [{"type": "AudioSource", "fields": {"clip": "audio/broken.json"}}]}])"),
                                                     "broken");
        // The scene error has to carry both the clip's path and the reason found inside that file.
        EXPECT_NE(error.find("audio/broken.json"), std::string::npos) << error;
        EXPECT_NE(error.find("above 0"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lh
