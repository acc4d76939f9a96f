// The shared sound player and the surviving music holder.

#include <gtest/gtest.h>

#include "flow/BgSoundController.hpp"
#include "flow/level/LevelFixture.hpp"
#include "platform/core/CallList.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using test::LevelFixture;
using test::LevelWorld;

struct SoundWorld {
    // Both members are built by their initialisers before this body runs, so the first frame
    // already sees the complete level.
    SoundWorld() { world.Frame(); }
    std::shared_ptr<AudioClip> Clip(const char* name, float length = 0.5f) {
        return std::make_shared<AudioClip>(name, length, "tone");
    }
    LevelWorld world;
    LevelFixture level{world};
};

TEST(SoundManager, PlayEffect2RefusesToOverlapWhilePlayEffectNeverDrops) {
    SoundWorld w;
    SoundManager& sound = *w.level.sounds;
    sound.PlayEffect2(w.Clip("a"));
    sound.PlayEffect2(w.Clip("b"));
    sound.PlayEffect(w.Clip("c"));
    sound.PlayEffect(w.Clip("d"));
    // Clip a is still playing when b arrives, so b is dropped and one voice remains. PlayEffect
    // lets c and d sound together, hence two voices.
    EXPECT_EQ(sound.effectSource2->Voices().size(), 1u);
    EXPECT_EQ(sound.effectSource2->Voices().front().clip->name(), "a");
    EXPECT_EQ(sound.effectSource->Voices().size(), 2u);

    // Silent sources still refuse the overlap.
    sound.effectSource2->volume = 0;
    sound.PlayEffect2(w.Clip("e"));
    EXPECT_EQ(sound.effectSource2->Voices().size(), 1u);
    // The clips last 0.5 seconds, so after 0.6 the source is free again and accepts f.
    w.world.Run(0.6f);
    sound.PlayEffect2(w.Clip("f"));
    EXPECT_EQ(sound.effectSource2->Voices().front().clip->name(), "f");
}

TEST(SoundManager, StopLoopThenPlayLoopRestartsTheClipFromTheBeginning) {
    SoundWorld w;
    SoundManager& sound = *w.level.sounds;
    // The test sets looping on the source itself, as the fixture leaves it unset.
    sound.loopSource->loop = true;
    auto steps = w.Clip("footsteps", 2.0f);
    sound.PlayLoop(steps);
    // Moves playback well into the 2-second clip, so that a restart can be told from a resume.
    w.world.Run(0.5f);
    EXPECT_GT(sound.loopSource->time(), 0.4f);
    sound.StopLoop();
    EXPECT_FALSE(sound.loopSource->isPlaying());
    // Stopping also lets go of the clip, so PlayLoop has to assign it again and cannot simply
    // carry on.
    EXPECT_EQ(sound.loopSource->clip, nullptr);
    sound.PlayLoop(steps);
    EXPECT_TRUE(sound.loopSource->isPlaying());
    // The bound is shorter than one frame of 1/60 second: playback must stand at the start, not
    // near the earlier 0.5.
    EXPECT_LT(sound.loopSource->time(), 0.01f);
}

TEST(SoundManager, ABindingNamesItsClipAndAMissingOneIsReported) {
    SoundWorld w;
    SoundManager& sound = *w.level.sounds;
    sound.toggle = w.Clip("toggle");
    sound.parti.reset();
    CallList calls;
    // Binding succeeds for all three, even for a clip that is empty or unknown. The name is judged
    // when the call is made, and the log then reports the problem.
    ASSERT_TRUE(calls.Bind(sound, "PlayEffect2", std::string("toggle")));
    ASSERT_TRUE(calls.Bind(sound, "PlayEffect", std::string("parti")));  // left empty
    ASSERT_TRUE(calls.Bind(sound, "PlayEffect", std::string("confetti")));  // no such clip
    LogCapture log;
    // One invocation runs the three calls, and the empty clip in the second does not keep the
    // third from being reported.
    calls.Invoke();
    ASSERT_EQ(sound.effectSource2->Voices().size(), 1u);
    EXPECT_EQ(sound.effectSource2->Voices().front().clip, sound.toggle);
    EXPECT_TRUE(sound.effectSource->Voices().empty());
    EXPECT_TRUE(log.Contains("clip 'parti' is not set"));
    EXPECT_TRUE(log.Contains("no clip named 'confetti'"));
}

TEST(SoundManager, TheMostRecentlyCreatedOneServesEveryCaller) {
    SoundWorld w;
    EXPECT_EQ(SoundManager::instance(), w.level.sounds);
    // The newcomer takes over as soon as the component is added; no frame is needed in between.
    auto& second = w.world.engine->CreateObject("Sound2").AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::instance(), &second);
}

TEST(BgSoundController, TheFirstSurvivesSceneLoadsAndALaterCopyRemovesItself) {
    LevelWorld world;
    BgSoundController* first = nullptr;  // the first one is never destroyed
    // Both entries build the same music object, so the second load makes a duplicate. The lambda
    // holds first by reference and fills it once, so it keeps pointing at the original holder.
    auto scene = [&first](Engine& engine) {
        GameObject& music = engine.CreateObject("BgS");
        music.AddComponent<AudioSource>().clip =
            std::make_shared<AudioClip>("music", 30.0f, "music");
        auto& c = music.AddComponent<BgSoundController>();
        if (!first) first = &c;
        return std::string();
    };
    world.engine->SetBuildList({{"A", scene}, {"B", scene}});
    // LoadSceneNow loads within the call, whereas the LoadScene further down is followed by a
    // frame before its effect is checked.
    ASSERT_TRUE(world.engine->LoadSceneNow(0));
    world.Frame();
    ASSERT_EQ(BgSoundController::Instance(), first);
    // Started by the test on a 30-second clip, which cannot run out within the few frames that
    // follow.
    first->GetComponent<AudioSource>()->Play();
    world.engine->LoadScene(1);
    world.Frame();
    EXPECT_EQ(world.engine->Find("BgS"), &first->gameObject());  // the copy is out of sight
    // A second frame passes before the holders are counted; after the first, the test asks merely
    // that a lookup by name finds the original.
    world.Frame();
    EXPECT_EQ(BgSoundController::Instance(), first);
    int holders = 0;
    // Find returns a single object, so counting the roots is what shows that no second holder
    // remains.
    for (GameObject* root : world.engine->Roots())
        if (root->GetComponent<BgSoundController>()) ++holders;
    EXPECT_EQ(holders, 1);
    EXPECT_TRUE(first->GetComponent<AudioSource>()->isPlaying());  // the music went on
}

}  // namespace
}  // namespace lh
