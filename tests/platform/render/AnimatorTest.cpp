/*
 * Plays small clips on small scenes and compares positions, angles and sprites after an exact
 * number of frames. The fixtures set the starting look of their objects before they add the
 * animator, since that look is what unanimated properties return to. Tests call Play, advance the
 * engine and read the result; the first frame after entering a state shows its entry pose, so four
 * frames reach three steps. Clip sampling is also tested alone, without an engine. The last
 * fixture compares animators that are posed only when drawn with one that is posed on every step.
 */
#include "platform/render/Animator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {
namespace {

constexpr float kStep = 0.1f;  // seconds per frame: keeps the expected poses round

AnimationKey At(float time, Vector3 v) {
    AnimationKey k;
    k.time = time;
    k.vector = v;
    return k;
}

AnimationKey SpriteAt(float time, std::shared_ptr<Sprite> s) {
    AnimationKey k;
    k.time = time;
    k.sprite = std::move(s);
    return k;
}

std::shared_ptr<Sprite> MakeSprite(const char* name) {
    return std::make_shared<Sprite>(name, name, Vector2{32, 32});
}

// A character with an arm: "idle" slides the arm along x over 1 s, "run" turns it to 90 degrees
// over 1 s and swaps the body's sprite at 0.5 s, "once" lifts the arm 2 units in 0.5 s and holds.
class AnimatorTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& player = engine.CreateObject("Player");
    GameObject& arm = engine.CreateObject("Arm", &player);
    SpriteRenderer& body = player.AddComponent<SpriteRenderer>();
    std::shared_ptr<Sprite> standing = MakeSprite("standing"), run0 = MakeSprite("run0"),
                            run1 = MakeSprite("run1");
    Animator* animator = nullptr;

    // Starting values that none of the clips has at its keys, so a property put back to its start
    // can be told from one that a clip has set.
    static constexpr Vector3 kArmStart{5, 5, 0};
    static constexpr Vector3 kArmTurn{0, 0, 10};

    void SetUp() override {
        arm.transform().SetLocalPosition(kArmStart);
        arm.transform().SetLocalEulerAngles(kArmTurn);
        body.sprite = standing;
        // A curve names its target by path from the animator's object: "Arm" is the child, and the
        // empty path used in "run" is the object itself.
        auto idle = std::make_shared<AnimationClip>(
            "idle",
            std::vector<AnimationCurve>{
                {"Arm", AnimatedProperty::Position, {At(0, {0, 0, 0}), At(1, {1, 0, 0})}}},
            true);
        auto run = std::make_shared<AnimationClip>(
            "run",
            std::vector<AnimationCurve>{
                {"Arm", AnimatedProperty::Rotation, {At(0, {0, 0, 0}), At(1, {0, 0, 90})}},
                {"", AnimatedProperty::Sprite, {SpriteAt(0, run0), SpriteAt(0.5f, run1)}}},
            true);
        auto once = std::make_shared<AnimationClip>(
            "once",
            std::vector<AnimationCurve>{
                {"Arm", AnimatedProperty::Position, {At(0, {0, 0, 0}), At(0.5f, {0, 2, 0})}}},
            false);
        auto controller = std::make_shared<AnimatorController>(
            "player", std::vector<AnimatorState>{{"idle", idle}, {"run", run}, {"once", once}},
            "idle");
        animator = &player.AddComponent<Animator>();
        animator->controller = controller;
    }

    float ArmTurn() const { return arm.transform().LocalEulerAngles().z; }
    float StateTime() const { return animator->GetCurrentAnimatorStateInfo().time; }
};

TEST_F(AnimatorTest, PlayingTheCurrentStateDoesNotRestartItButPlayFromAGivenTimeDoes) {
    animator->Play("run");
    engine.Run(4, kStep);  // the first frame shows the entry pose, then 0.1, 0.2, 0.3 s
    // After 0.3 s of the 1 s turn to 90 degrees the arm stands at 27; the next frame gives 36, as
    // the repeated Play leaves the clock running.
    EXPECT_NEAR(StateTime(), 0.3f, 1e-5);
    EXPECT_NEAR(ArmTurn(), 27, 1e-3);

    animator->Play("run");
    engine.Run(1, kStep);
    EXPECT_NEAR(StateTime(), 0.4f, 1e-5);
    EXPECT_NEAR(ArmTurn(), 36, 1e-3);

    // Giving a time restarts even the current state. The frame after it shows the entry pose and
    // does not advance, so the time is 0 and not 0.1.
    animator->Play("run", -1, 0);
    engine.Run(1, kStep);
    EXPECT_FLOAT_EQ(StateTime(), 0);
    EXPECT_FLOAT_EQ(ArmTurn(), 0);
    EXPECT_EQ(body.sprite, run0);

    // The time is a fraction of the clip's length, here 0.5 of 1 s: half the turn is 45 degrees,
    // and the sprite key at 0.5 s already counts.
    animator->Play("run", 0, 0.5f);
    engine.Run(1, kStep);
    EXPECT_NEAR(ArmTurn(), 45, 1e-3);
    EXPECT_EQ(body.sprite, run1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("run"));
}

TEST_F(AnimatorTest, RebindPutsEveryAnimatedPropertyBackAndStartsTheDefaultState) {
    animator->Play("run");
    engine.Run(8, kStep);
    // Eight frames reach 0.7 s, which is 63 degrees and past the sprite key at 0.5 s. Asserting
    // this first makes sure that Rebind has something to undo.
    ASSERT_EQ(body.sprite, run1);
    ASSERT_GT(ArmTurn(), 50);

    // Takes effect at once: the checks below run before another frame. The starting values stand
    // only until the next frame, which applies the entry pose of "idle" and puts the arm at 0.
    animator->Rebind();
    EXPECT_EQ(body.sprite, standing);
    EXPECT_EQ(arm.transform().LocalEulerAngles(), kArmTurn);
    EXPECT_EQ(arm.transform().LocalPosition(), kArmStart);
    auto info = animator->GetCurrentAnimatorStateInfo();
    EXPECT_EQ(info.name, "idle");
    EXPECT_FLOAT_EQ(info.time, 0);
    engine.Run(1, kStep);
    EXPECT_EQ(arm.transform().LocalPosition(), (Vector3{0, 0, 0}));
}

TEST_F(AnimatorTest, PropertiesTheCurrentStateLeavesAloneReturnToTheirInitialValues) {
    animator->Play("run");
    engine.Run(8, kStep);
    EXPECT_EQ(arm.transform().LocalPosition(), kArmStart);  // "run" does not move the arm
    animator->Play("idle");
    engine.Run(1, kStep);
    EXPECT_EQ(arm.transform().LocalEulerAngles(), kArmTurn);
    EXPECT_EQ(body.sprite, standing);
    EXPECT_EQ(arm.transform().LocalPosition(), (Vector3{0, 0, 0}));
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStillAndStartsOverWhenEnabledUnlessToldToKeepItsState) {
    animator->Play("run");
    engine.Run(3, kStep);
    animator->SetEnabled(false);
    float turn = ArmTurn();
    engine.Run(5, kStep);
    EXPECT_FLOAT_EQ(ArmTurn(), turn);
    // Enabling enters the default state at once, with no frame in between; "run" and its 0.2 s are
    // forgotten.
    animator->SetEnabled(true);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "idle");

    animator->keepAnimatorStateOnDisable = true;
    animator->Play("run");
    engine.Run(3, kStep);
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "run");
    EXPECT_NEAR(StateTime(), 0.2f, 1e-5);
}

TEST_F(AnimatorTest, AClipThatDoesNotLoopHoldsItsLastPose) {
    animator->Play("once");
    engine.Run(11, kStep);  // 1 s: twice its length
    EXPECT_EQ(arm.transform().LocalPosition(), (Vector3{0, 2, 0}));
    // The clock runs on to 1.0 s while the pose stays at the end, so the normalized time is 1.0 /
    // 0.5 = 2 and is not capped at 1.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f, 1e-4);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo().loop);
}

TEST_F(AnimatorTest, UnknownStatesAndLayersAreReportedAndChangeNothing) {
    animator->Play("run");
    LogCapture log;
    animator->Play("jump");
    animator->Play("idle", 1, 0);
    EXPECT_TRUE(log.Contains("Animator on \"Player\": no state \"jump\" in controller \"player\""));
    EXPECT_TRUE(log.Contains("layer 1 does not exist"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "run");
    EXPECT_FALSE(animator->HasState("jump"));

    auto& bare = engine.CreateObject("Bare").AddComponent<Animator>();
    bare.Play("run");
    EXPECT_TRUE(log.Contains("Animator on \"Bare\": Play(\"run\") without a controller"));
}

TEST_F(AnimatorTest, ACurveNamingAMissingChildIsReportedWhenTheAnimatorBinds) {
    // Both curves are bad in their own way: no child is called "Hand", and "Arm" exists but was
    // given no SpriteRenderer. The state is still entered, so a broken curve does not stop the
    // animator.
    auto clip = std::make_shared<AnimationClip>(
        "wave",
        std::vector<AnimationCurve>{{"Hand", AnimatedProperty::Scale, {At(0, {1, 1, 1})}},
                                    {"Arm", AnimatedProperty::Color, {AnimationKey{}}}},
        true);
    LogCapture log;
    auto& other = player.AddComponent<Animator>();
    other.controller =
        std::make_shared<AnimatorController>("c", std::vector<AnimatorState>{{"wave", clip}});
    engine.Run(1, kStep);
    EXPECT_TRUE(log.Contains("clip \"wave\" animates the scale of \"Hand\", which is not a child"));
    EXPECT_TRUE(log.Contains("animates the color of \"Arm\", which has no SpriteRenderer"));
    EXPECT_EQ(other.GetCurrentAnimatorStateInfo().name, "wave");
}

TEST(AnimationClipSampling, LoopsWrapHeldClipsClampAndKeysBlendOrStep) {
    auto sprite0 = MakeSprite("a"), sprite1 = MakeSprite("b");
    AnimationCurve move{"", AnimatedProperty::Position, {At(0.2f, {0, 0, 0}), At(0.6f, {4, 0, 0})}};
    AnimationCurve swap{
        "", AnimatedProperty::Sprite, {SpriteAt(0, sprite0), SpriteAt(0.5f, sprite1)}};
    // This clip is given a length of 1 s, longer than the last key of move at 0.6 s, so the value
    // 4 is held from there until the loop starts over.
    AnimationClip looping("l", {move, swap}, true, 1.0f);
    AnimationClip held("h", {move}, false);
    EXPECT_FLOAT_EQ(held.length(), 0.6f);  // the last key's time

    struct Case {
        float time;
        float loopX, heldX;
    };
    // Between the keys at 0.2 and 0.6 s x rises from 0 to 4. For 2.3 s the loop wraps to 0.3, a
    // quarter of the way, which gives 1; the held clip clamps the same time to 0.6 and gives 4.
    const Case cases[] = {
        {0.0f, 0, 0}, {0.1f, 0, 0},  // before the first key: its value
        {0.4f, 2, 2}, {0.6f, 4, 4}, {0.9f, 4, 4},
        {1.4f, 2, 4}, {2.3f, 1, 4},  // a loop starts over after 1 s; a held clip stays at its end
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AnimationClip::Sample(move, looping.WrapTime(c.time)).vector.x, c.loopX, 1e-4)
            << c.time;
        EXPECT_NEAR(AnimationClip::Sample(move, held.WrapTime(c.time)).vector.x, c.heldX, 1e-4)
            << c.time;
    }
    EXPECT_EQ(AnimationClip::Sample(swap, 0.49f).sprite, sprite0);
    EXPECT_EQ(AnimationClip::Sample(swap, 0.5f).sprite, sprite1);
}

// Coins that spin through five sprites, drawn by a camera at the origin. "Twin" plays the same
// clip plus a curve on a child object, so it is stepped and posed every frame; the coins are
// sprite animations, posed only when drawn. Whatever happens to them, a drawn coin shows what
// its twin shows, and a coin no camera sees is not posed at all.
class SpriteAnimationTest : public ::testing::Test {
protected:
    // At normal speed 0.15 s is nine frames, so keys and frames meet; at the speed of 2.5 used
    // later a key comes every 3.6 frames.
    static constexpr float kFrame = 1.0f / 60.0f;  // a key falls between frames, or on one
    static constexpr float kKeyGap = 0.15f;        // seconds between the sprites

    Engine engine;
    RenderWorld& world = RenderWorld::Of(engine);
    std::vector<std::shared_ptr<Sprite>> frames;
    // Not part of any clip, so a renderer that still has it has not been posed.
    std::shared_ptr<Sprite> unposed = MakeSprite("unposed");
    std::shared_ptr<AnimatorController> spinOnly, spinAndMarker;

    void SetUp() override {
        engine.CreateObject("Camera").AddComponent<Camera>();  // 5 units up and down, 8.9 across
        std::vector<AnimationKey> keys;
        for (int i = 0; i < 5; ++i) {
            frames.push_back(MakeSprite(("spin" + std::to_string(i)).c_str()));
            keys.push_back(SpriteAt(kKeyGap * i, frames.back()));
        }
        AnimationCurve sprite{"", AnimatedProperty::Sprite, keys};
        // Moving a child is what makes the twin's animator more than a sprite animation, so that
        // it is posed on every step; the sprite curve is the same in both controllers.
        AnimationCurve marker{"Marker", AnimatedProperty::Position, {At(0, {}), At(1, {1, 0, 0})}};
        auto states = [&](std::vector<AnimationCurve> curves) {
            // The explicit length of 0.75 s gives the fifth sprite its own 0.15 s; ending at the
            // last key, at 0.6 s, would leave it no time in the loop.
            auto spin = std::make_shared<AnimationClip>("spin", curves, true, 5 * kKeyGap);
            auto slow = std::make_shared<AnimationClip>("slow", curves, false, 5 * kKeyGap);
            return std::vector<AnimatorState>{{"spin", spin}, {"slow", slow, 0.5f}};
        };
        spinOnly = std::make_shared<AnimatorController>("coin", states({sprite}));
        spinAndMarker = std::make_shared<AnimatorController>("twin", states({sprite, marker}));
    }

    struct Coin {
        SpriteRenderer* renderer;
        Animator* animator;
    };
    Coin Make(const char* name, Vector3 at, bool twin) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at);
        if (twin) engine.CreateObject("Marker", &o);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = unposed;
        auto& a = o.AddComponent<Animator>();
        a.controller = twin ? spinAndMarker : spinOnly;
        return {&r, &a};
    }
};

TEST_F(SpriteAnimationTest,
       ADrawnSpriteAnimationShowsWhatSteppingShowsAndOffScreenOnesAreNotPosed) {
    Coin twin = Make("Twin", {0, -3, 0}, true);
    Coin seen = Make("Seen", {0, 0, 0}, false);
    Coin away = Make("Away", {40, 0, 0}, false);  // comes on screen mid-spin

    // Frame by frame: what happens to all three before the frame is played.
    std::map<int, std::function<void()>> script{
        {23,
         [&] {
             away.renderer->transform().SetPosition({2, 1, 0});
         }},
        {31,
         [&] {
             for (Coin* c : {&twin, &seen, &away}) c->animator->SetEnabled(false);
         }},
        {40,
         [&] {
             // keepAnimatorStateOnDisable is left at its default, so all three start over in the
             // default state instead of going on from frame 30.
             for (Coin* c : {&twin, &seen, &away}) c->animator->SetEnabled(true);
         }},
        {52,
         [&] {
             for (Coin* c : {&twin, &seen, &away}) c->animator->speed = 2.5f;
         }},
        {70,
         [&] {
             for (Coin* c : {&twin, &seen, &away}) c->animator->Play("slow");
         }},
        {75,
         [&] {
             away.renderer->transform().SetPosition({-40, 0, 0});
         }},
        {95,
         [&] {
             away.renderer->transform().SetPosition({-3, 0, 0});
         }},
        {101,
         [&] {
             for (Coin* c : {&twin, &seen, &away}) c->animator->Play("spin", 0, 0.3f);
         }},
    };
    for (int frame = 1; frame <= 130; ++frame) {
        if (auto it = script.find(frame); it != script.end()) it->second();
        engine.Tick(kFrame);
        // Building the draw list is what poses the sprite animations in view, so it has to come
        // before the sprites are compared.
        world.DrawList();
        if (frame == 1) {  // bound at their first step
            ASSERT_FALSE(twin.animator->IsSpriteAnimation());
            ASSERT_TRUE(seen.animator->IsSpriteAnimation());
        }
        // Mirrors the moves of "Away" in the script, where 40 units to either side lie far outside
        // the view; both must change together. From frame 75 to 94 its sprite may be stale and is
        // not compared.
        bool awayInView = (frame >= 23 && frame < 75) || frame >= 95;
        EXPECT_EQ(seen.renderer->sprite, twin.renderer->sprite) << "frame " << frame;
        if (awayInView)
            EXPECT_EQ(away.renderer->sprite, twin.renderer->sprite) << "frame " << frame;
        if (frame < 23) EXPECT_EQ(away.renderer->sprite, unposed) << "frame " << frame;
        // The clock is compared on every frame, also off screen: skipping the pose must not skip
        // the time, or the coin would come back with the wrong sprite.
        EXPECT_FLOAT_EQ(away.animator->GetCurrentAnimatorStateInfo().time,
                        twin.animator->GetCurrentAnimatorStateInfo().time)
            << "frame " << frame;
    }
    // The clip's own clock, derived apart: 22 frames, paused 31..39, then 2.5 times as fast.
    // From frame 101 "spin" runs from 0.3 of its length at 2.5 times: 29 frames after its entry.
    float expected = 0.3f * 5 * kKeyGap + 29 * kFrame * 2.5f;
    // In numbers this is 0.225 + 1.2083 = 1.4333 s; the reported time is not wrapped to the clip's
    // 0.75 s.
    EXPECT_NEAR(seen.animator->GetCurrentAnimatorStateInfo().time, expected, 1e-4f);
    // 1.4333 wraps to 0.6833, which is 4.56 key gaps, so the fifth sprite shows. That lies well
    // between two keys, so float rounding cannot tip it over.
    int key = static_cast<int>(std::fmod(expected, 5 * kKeyGap) / kKeyGap);
    EXPECT_EQ(seen.renderer->sprite, frames[static_cast<std::size_t>(key)]);
}

TEST_F(SpriteAnimationTest, PoseNowWritesTheCurrentPoseWithoutADraw) {
    Coin coin = Make("Coin", {100, 0, 0}, false);
    // At x = 100 the coin is out of view, and no draw list is built here either; its time has
    // still advanced when PoseNow asks for the pose.
    engine.Run(12, kFrame);  // the entry step, then 11 frames: 0.183 s, the second sprite
    EXPECT_EQ(coin.renderer->sprite, unposed);
    coin.animator->PoseNow();
    EXPECT_EQ(coin.renderer->sprite, frames[1]);
}

}  // namespace
}  // namespace lh
