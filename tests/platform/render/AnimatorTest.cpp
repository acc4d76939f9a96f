#include "platform/render/Animator.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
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

    static constexpr Vector3 kArmStart{5, 5, 0};
    static constexpr Vector3 kArmTurn{0, 0, 10};

    void SetUp() override {
        arm.transform().SetLocalPosition(kArmStart);
        arm.transform().SetLocalEulerAngles(kArmTurn);
        body.sprite = standing;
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
    EXPECT_NEAR(StateTime(), 0.3f, 1e-5);
    EXPECT_NEAR(ArmTurn(), 27, 1e-3);

    animator->Play("run");
    engine.Run(1, kStep);
    EXPECT_NEAR(StateTime(), 0.4f, 1e-5);
    EXPECT_NEAR(ArmTurn(), 36, 1e-3);

    animator->Play("run", -1, 0);
    engine.Run(1, kStep);
    EXPECT_FLOAT_EQ(StateTime(), 0);
    EXPECT_FLOAT_EQ(ArmTurn(), 0);
    EXPECT_EQ(body.sprite, run0);

    animator->Play("run", 0, 0.5f);
    engine.Run(1, kStep);
    EXPECT_NEAR(ArmTurn(), 45, 1e-3);
    EXPECT_EQ(body.sprite, run1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("run"));
}

TEST_F(AnimatorTest, RebindPutsEveryAnimatedPropertyBackAndStartsTheDefaultState) {
    animator->Play("run");
    engine.Run(8, kStep);
    ASSERT_EQ(body.sprite, run1);
    ASSERT_GT(ArmTurn(), 50);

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
    AnimationClip looping("l", {move, swap}, true, 1.0f);
    AnimationClip held("h", {move}, false);
    EXPECT_FLOAT_EQ(held.length(), 0.6f);  // the last key's time

    struct Case {
        float time;
        float loopX, heldX;
    };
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

}  // namespace
}  // namespace lh
