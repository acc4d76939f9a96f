/*
 * Runs particle systems in a real engine at a fixed step of 1/60 s and compares their particle
 * counts, positions, velocities and cycle times with values worked out from their settings. The
 * fixture holds one inactive object; a test adds a system to it, fills in the settings, activates
 * it and then plays it, in that order. The last test adds a camera and more systems, because
 * whether a system is stepped depends on what a camera sees and on its kind.
 */
#include "platform/render/ParticleSystem.hpp"

#include <gtest/gtest.h>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    Engine engine;
    // Initialised from the engine, so it has to stay declared after it.
    GameObject& object = engine.CreateObject("Sparks");
    // Set up while inactive, as a scene file would, so that playOnAwake sees the settings.
    void SetUp() override { object.SetActive(false); }
    // Leaves the object active but nothing emitted, since playOnAwake is off. The caller may still
    // change settings on the returned system before calling Play.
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
    // 65 frames in all, about 1.083 s, which leaves five frames of slack past the one-second
    // duration.
    engine.Run(35, kFrame);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, TheRateEmitsItsCountPerSecondAndBurstsRepeatEachLoop) {
    auto& p = object.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.duration = 1;
    p.looping = true;
    p.rateOverTime = 10;
    // Far longer than the three seconds run here, so no particle dies and the count equals all
    // that were emitted.
    p.startLifetime = 100;
    p.bursts = {{0.5f, 3}};
    object.SetActive(true);
    p.Play();
    engine.Run(60, kFrame);
    EXPECT_EQ(p.particleCount(), 10 + 3);
    engine.Run(60, kFrame);
    EXPECT_EQ(p.particleCount(), 2 * (10 + 3));
    // Set below the 26 already alive: the cap stops new particles but removes none, so the count
    // stays at 26 and does not drop to 20.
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
    // Without speed the particles keep their exact starting point, so the positions can be
    // compared with plain equality after ten frames.
    p.startSpeed = 0;
    p.duration = 0.1f;
    object.transform().SetPosition({3, 4, 0});
    p.Play();
    engine.Run(10, kFrame);  // the 0.1 s cycle ends: emitting stops, particles stay
    ASSERT_FALSE(p.isEmitting());
    object.transform().SetPosition({-7, 1, 0});
    p.Play();
    ASSERT_EQ(p.particleCount(), 10);
    // The order matters here: older particles come first, so the second burst fills indices 5 to
    // 9.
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

    // Run in two separate engines that have only the settings and the seed in common. The radius
    // spreads the starting points, so equal positions show that the random draws repeat. The
    // particles are returned by value.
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
    // Two empty lists would match too, so this keeps the loop below from passing without comparing
    // anything.
    ASSERT_GT(first.size(), 0u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, second[i].position);
}

TEST_F(ParticleSystemTest, DeactivatingTheObjectClearsTheEffectAndActivatingPlaysItOnAwake) {
    ParticleSystem& p = MakeBurst(4, 10);
    // The object is already active, so this starts nothing until the next activation; the first
    // burst needs the explicit Play.
    p.playOnAwake = true;
    p.Play();
    object.SetActive(false);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
    object.SetActive(true);
    EXPECT_EQ(p.particleCount(), 4);
}

TEST_F(ParticleSystemTest, AFuseNoCameraSeesSkipsItsStepsAndShowsALiveFuseOnceSeen) {
    // Two fuses with the same settings and seed: one in view, stepped throughout; the other
    // far off, skipped until the camera comes, then caught up. A one-shot far off is stepped.
    auto fuse = [this](const char* name, Vector3 at) -> ParticleSystem& {
        GameObject& o = engine.CreateObject(name);
        o.SetActive(false);
        o.transform().SetPosition(at);
        auto& p = o.AddComponent<ParticleSystem>();
        p.duration = 0.7f;
        p.startLifetime = 0.45f;
        p.startSpeed = 1.2f;
        p.rateOverTime = 14;
        p.gravityModifier = 0.35f;
        p.bursts = {{0.3f, 3}};
        o.SetActive(true);
        return p;
    };
    GameObject& eye = engine.CreateObject("Camera");
    auto& camera = eye.AddComponent<Camera>();
    RenderWorld& world = RenderWorld::Of(engine);
    ParticleSystem& near = fuse("Near", {0, 0, 0});
    ParticleSystem& far = fuse("Far", {500, 0, 0});
    ParticleSystem& pop = MakeBurst(5, 0.5f);
    pop.transform().SetPosition({-500, 0, 0});
    pop.Play();

    // 200 frames are 3.333 s: four cycles of 0.7 s and 0.533 s of the fifth. The burst at 0.3 s is
    // then 0.233 s old, within its 0.45 s lifetime, so more than its three particles are alive.
    engine.Run(200, kFrame);
    EXPECT_EQ(far.particleCount(), 0);  // never stepped: nothing emitted
    EXPECT_EQ(pop.particleCount(), 0);  // gone with its lifetime although unseen
    ASSERT_GT(near.particleCount(), 3);

    eye.transform().SetPosition({500, 0, -10});
    // No engine step follows the camera's move, so it is this call that brings the far fuse up to
    // date.
    world.DrawList();  // what is drawn now
    EXPECT_NEAR(far.time(), near.time(), 1e-3f);
    EXPECT_NEAR(far.particleCount(), near.particleCount(), 1);
    Vector2 lower, upper;
    far.Bounds(lower, upper);
    for (const Particle& p : far.particles()) {
        EXPECT_LT(p.age, far.startLifetime);
        EXPECT_TRUE(p.position.x >= lower.x && p.position.x <= upper.x && p.position.y >= lower.y &&
                    p.position.y <= upper.y);
    }
    const int left = near.particleCount();
    engine.Run(30, kFrame);
    EXPECT_EQ(near.particleCount(), left);  // now it is the unseen one
    // Near's clock has stood still since the camera left, so the 30 frames are added to it and
    // wrapped: 0.533 + 0.5 = 1.033, less 0.7 gives 0.333 s.
    EXPECT_NEAR(far.time(), std::fmod(near.time() + 30 * kFrame, near.duration), 1e-3f);
    camera.SetEnabled(false);  // no camera: every system is stepped
    engine.Run(1, kFrame);
    EXPECT_NEAR(far.time(), near.time(), 1e-3f);
}

}  // namespace
}  // namespace lh
