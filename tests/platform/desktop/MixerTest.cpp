/*
 * Checks that SDL_mixer's channels follow the engine's audio model. The fixture holds an engine
 * with a looping music source and a source for one-shots; a test changes these, syncs the mixer
 * with the engine's AudioWorld and compares the mixer's count with what SDL_mixer reports. Changes
 * to the sources reach the channels through a sync, so checks come after one. The last two tests
 * cover the sound bank's budget and the loading of the library.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/audio/AudioWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/Mixer.hpp"
#include "platform/desktop/MixerLibrary.hpp"
#include "platform/desktop/SoundBank.hpp"

namespace lh::desktop {
namespace {

// SDL's dummy driver plays into nothing at the real pace: a device on any machine.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the mixer opens, because SDL reads the variable when its audio starts; the 1
        // replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        mixer = Mixer::Open(LEDGEHOP_SOURCE_DIR "/assets", error);
        ASSERT_TRUE(mixer) << error;
        RegisterAudioTypes(engine);
        auto clip = [](const char* generator, float length) {
            return std::make_shared<AudioClip>(generator, length, generator);
        };
        GameObject& o = engine.CreateObject("Sounds");
        music = &o.AddComponent<AudioSource>();
        music->clip = clip("music", 16);
        music->loop = true;
        music->Play();
        effects = &o.AddComponent<AudioSource>();
        // Silent until a test asks for a one-shot, so counts start from the music alone.
        effects->playOnAwake = false;
        coin = clip("coin", 0.45f);
        engine.Tick(1.0f / 60);
    }
    /// Syncs, lets every sound asked for be made, and syncs again.
    void Sync() {
        // The first pass asks the bank for sounds, which are made in the background; the second
        // can start voices that had to wait for them.
        mixer->Sync(AudioWorld::Of(engine));
        mixer->bank().WaitIdle();
        mixer->Sync(AudioWorld::Of(engine));
    }

    Engine engine;
    std::unique_ptr<Mixer> mixer;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    std::shared_ptr<AudioClip> coin;
};

TEST_F(MixerTest, VoicesOfTheModelPlayOnChannelsAndStopWithIt) {
    Sync();
    EXPECT_EQ(mixer->playingCount(), 1) << "the music loop";
    effects->PlayOneShot(coin);
    effects->PlayOneShot(coin, 0.5f);  // one-shots overlap
    Sync();
    EXPECT_EQ(mixer->playingCount(), 3);
    EXPECT_EQ(Mix_Playing(-1), 3);
    // 0.5 s is past the coin's 0.45 s, while the music loops on, so 3 goes back to 1.
    engine.RunFor(0.5f);  // the one-shots' length passes on the audio clock
    Sync();
    EXPECT_EQ(mixer->playingCount(), 1);
    music->Stop();
    Sync();
    EXPECT_EQ(mixer->playingCount(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerTest, TheGlobalPauseHoldsEveryChannelAndNewSoundsWaitForTheResume) {
    Sync();
    AudioWorld::Of(engine).SetPaused(true);
    effects->PlayOneShot(coin);
    Sync();
    EXPECT_EQ(mixer->playingCount(), 1) << "the coin waits";
    EXPECT_EQ(Mix_Paused(-1), 1);
    AudioWorld::Of(engine).SetPaused(false);
    Sync();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(mixer->playingCount(), 2);
    // Takes effect without a further sync: the music and the coin are both paused at once.
    mixer->SetSuspended(true);  // a minimised window
    EXPECT_EQ(Mix_Paused(-1), 2);
}

TEST_F(MixerTest, VolumesFollowTheSources) {
    music->volume = 0.25f;
    Sync();
    ASSERT_EQ(mixer->playingCount(), 1);
    int channel = -1;
    for (int c = 0; c < Mixer::kChannels; ++c)
        if (Mix_Playing(c)) channel = c;
    // Passing -1 reads the volume without changing it; 0.25 of 128 is 32.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 4);
    music->mute = true;
    Sync();
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
}

TEST_F(MixerTest, TheBankRefusesClipsPastItsBudgetOfHeldSoundByName) {
    // Two clips of 0.45 s make 0.9 and fit the budget of 1.0; a third would make 1.35. The second
    // shares the first's generator but not its pitch, and must count as a sound of its own, or the
    // third would fit.
    SoundBank bank(LEDGEHOP_SOURCE_DIR "/assets", 1.0);
    const AudioClip first("first", 0.45f, "coin");
    const AudioClip second("second", 0.45f, "coin", {}, {{"pitch", 500}});
    const AudioClip third("third", 0.45f, "click");
    LogCapture log;
    for (const AudioClip* clip : {&first, &second, &third}) bank.Get(*clip);
    bank.WaitIdle();
    EXPECT_NE(bank.Get(first), nullptr);
    EXPECT_NE(bank.Get(second), nullptr);
    EXPECT_EQ(bank.Get(third), nullptr);
    EXPECT_FALSE(bank.Pending(third));
    // The third clip was asked for twice, but its refusal is logged once.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("clip \"third\" (0.450000 s) is not played"));
}

// SDL_mixer is loaded when sound starts; a machine without it, or with a build lacking a
// function the game calls, gets a message naming what is missing (the game then runs silent).
TEST(MixerLibraryTest, LoadsEveryFunctionOrNamesWhatIsMissing) {
    struct Case {
        const char* soname;
        bool loads;
        const char* named;
    };
    // The last case is a real library that opens but lacks the functions, which tells a failed
    // lookup from a failed load.
    for (const Case& c : {Case{MixerLibrary::kSoname, true, ""},
                          Case{"libSDL2_mixer-no-such-build.so.0", false,
                               "cannot load libSDL2_mixer-no-such-build.so.0"},
                          Case{"libz.so.1", false, "libz.so.1 has no Mix_OpenAudio"}}) {
        MixerLibrary lib;
        std::string error;
        EXPECT_EQ(MixerLibrary::Load(c.soname, lib, error), c.loads) << c.soname;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.soname << ": " << error;
        if (c.loads) {
            EXPECT_TRUE(lib.OpenAudio && lib.CloseAudio && lib.AllocateChannels &&
                        lib.LoadWAV_RW && lib.FreeChunk && lib.PlayChannelTimed &&
                        lib.HaltChannel && lib.Volume && lib.Pause && lib.Resume);
        }
    }
}

}  // namespace
}  // namespace lh::desktop
