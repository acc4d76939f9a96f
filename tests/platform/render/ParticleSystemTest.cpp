#include "platform/render/ParticleSystem.hpp"

#include <gtest/gtest.h>

#include "platform/core/Engine.hpp"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& object = engine.CreateObject("Sparks");
    // Set up while inactive, as a scene file would, so that playOnAwake sees the settings.
    void SetUp() override { object.SetActive(false); }
    ParticleSystem& MakeBurst(int count, float lifetime) {
        auto& p = object.AddComponent<ParticleSystem>();
        p.playOnAwake = false;
        p.looping = false;
        p.duration = 1;
        p.rateOverTime = 0;
        p.startLifetime = lifetime;
        p.bursts = {{0, count}};
        object.SetActive(true);
        return p;
    }
};

TEST_F(ParticleSystemTest, ABurstAppearsWhenPlayedAndEndsWithItsLifetime) {
    ParticleSystem& p = MakeBurst(30, 0.5f);
    p.Play();
    EXPECT_EQ(p.particleCount(), 30);
    engine.Run(29, kFrame);  // 0.483 s
    EXPECT_EQ(p.particleCount(), 30);
    engine.Run(1, kFrame);  // 0.5 s
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isPlaying());  // the one-second cycle is not over
    engine.Run(35, kFrame);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, TheRateEmitsItsCountPerSecondAndBurstsRepeatEachLoop) {
    auto& p = object.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.duration = 1;
    p.looping = true;
    p.rateOverTime = 10;
    p.startLifetime = 100;
    p.bursts = {{0.5f, 3}};
    object.SetActive(true);
    p.Play();
    engine.Run(60, kFrame);
    EXPECT_EQ(p.particleCount(), 10 + 3);
    engine.Run(60, kFrame);
    EXPECT_EQ(p.particleCount(), 2 * (10 + 3));
    p.maxParticles = 20;
    engine.Run(60, kFrame);
    EXPECT_EQ(p.particleCount(), 26);  // nothing new beyond the cap
    p.Stop();
    EXPECT_FALSE(p.isEmitting());
    p.Clear();
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayedElsewhereItEmitsThereAndEarlierParticlesStayWhereTheyWere) {
    ParticleSystem& p = MakeBurst(5, 10);
    p.startSpeed = 0;
    p.duration = 0.1f;
    object.transform().SetPosition({3, 4, 0});
    p.Play();
    engine.Run(10, kFrame);  // the 0.1 s cycle ends: emitting stops, particles stay
    ASSERT_FALSE(p.isEmitting());
    object.transform().SetPosition({-7, 1, 0});
    p.Play();
    ASSERT_EQ(p.particleCount(), 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.particles()[i].position, (Vector3{3, 4, 0}));
    for (int i = 5; i < 10; ++i) EXPECT_EQ(p.particles()[i].position, (Vector3{-7, 1, 0}));
}

TEST_F(ParticleSystemTest, ParticlesFlyUpTheConeFallWithGravityAndRepeatForASeed) {
    ParticleSystem& p = MakeBurst(1, 10);
    p.shapeAngle = 0;
    p.startSpeed = 6;
    p.gravityModifier = 1;
    p.Play();
    engine.Run(30, kFrame);
    // After 0.5 s: v = 6 - 9.81 * 0.5, straight up.
    EXPECT_NEAR(p.particles()[0].velocity.x, 0, 1e-5);
    EXPECT_NEAR(p.particles()[0].velocity.y, 6 - ParticleSystem::kGravity * 0.5f, 1e-3);

    auto spray = [](Engine& e) {
        auto& s = e.CreateObject("Spray").AddComponent<ParticleSystem>();
        s.randomSeed = 7;
        s.shapeRadius = 2;
        e.Run(30, kFrame);
        return s.particles();
    };
    Engine a, b;
    auto first = spray(a), second = spray(b);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), 0u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, second[i].position);
}

TEST_F(ParticleSystemTest, DeactivatingTheObjectClearsTheEffectAndActivatingPlaysItOnAwake) {
    ParticleSystem& p = MakeBurst(4, 10);
    p.playOnAwake = true;
    p.Play();
    object.SetActive(false);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
    object.SetActive(true);
    EXPECT_EQ(p.particleCount(), 4);
}

}  // namespace
}  // namespace lh
