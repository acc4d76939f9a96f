// The ledge markers, jump tile and pad prefabs as the levels place them, met by the character.

#include <nlohmann/json.hpp>

#include "LedgesFixture.hpp"
#include "flow/MenuTypes.hpp"
#include "gameplay/PlayerTypes.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh::test {
namespace {

// Adds the scene loader and the component types that the prefab files need to the fixture's level.
// The base constructor has already registered the ledge types, so both sets are in place before a
// test builds its first prefab.
class LedgePrefabTest : public LedgesTest {
protected:
    LedgePrefabTest() {
        std::string error;
        EXPECT_TRUE(SceneLoader::Of(engine).LoadBuildSettings(error)) << error;
        RegisterPhysicsTypes(engine.Registry());
        RegisterRenderTypes(engine);
        RegisterPlayerTypes(engine.Registry());
        RegisterMenuTypes(engine.Registry());  // the character's skin
    }
    // Wraps the prefab in a one-element scene array, builds it at `at` and returns the newest
    // root. This relies on the new object being appended last to the engine's roots.
    GameObject& Instance(const std::string& prefab, Vector3 at) {
        nlohmann::json o = {{"prefab", "prefabs/" + prefab + ".json"},
                            {"position", {at.x, at.y, at.z}}};
        EXPECT_EQ(SceneLoader::Of(engine).BuildObjects(nlohmann::json::array({o}), prefab), "");
        return *engine.Roots().back();
    }
};

TEST_F(LedgePrefabTest, MarkersCarryTheTagsAndPartsTheSensorLooksFor) {
    struct Case {
        const char* prefab;
        const char* tag;
        const char* part;  // the child that is the marker, or null for the root
    };
    for (Case c : {Case{"ledge", "Ledge", nullptr},
                   {"ledgeclimb", "LedgeClimb", nullptr},
                   {"ledgehang", "LedgeHang", "Grip"}}) {
        // No frame runs in this test, so the prefabs can share the origin without the physics
        // bringing them together.
        GameObject* root = &Instance(c.prefab, {0, 0, 0});
        GameObject* marker = c.part ? root->FindChild(c.part) : root;
        ASSERT_NE(marker, nullptr) << c.prefab;
        GameObject& o = *marker;
        EXPECT_EQ(o.tag(), c.tag) << c.prefab;
        EXPECT_EQ(o.layer(), kTrigger) << c.prefab;
        auto* collider = o.GetComponent<Collider2D>();
        ASSERT_NE(collider, nullptr) << c.prefab;
        EXPECT_TRUE(collider->isTrigger()) << c.prefab;
    }
    EXPECT_NE(Instance("ledgeclimb", {}).GetChild(0), nullptr);  // marks the top
}

TEST_F(LedgePrefabTest, TheBarsTwoGripsHandItOnSoItServesAgainAfterEveryHang) {
    GameObject& bar = Instance("ledgehang", {});
    GameObject* grip = bar.FindChild("Grip");
    GameObject* regrip = bar.FindChild("Regrip");
    ASSERT_TRUE(grip && regrip);
    EXPECT_TRUE(grip->activeSelf());
    EXPECT_FALSE(regrip->activeSelf());  // shown by the first hang's end
    EXPECT_EQ(regrip->tag(), "LedgeHang");
    EXPECT_EQ(regrip->layer(), kTrigger);
    ASSERT_NE(regrip->GetComponent<Collider2D>(), nullptr);
    EXPECT_TRUE(regrip->GetComponent<Collider2D>()->isTrigger());
    auto* first = grip->GetComponent<hangitem>();
    auto* second = regrip->GetComponent<hangitem>();
    ASSERT_TRUE(first && second);
    // The grips point at each other. A hang switches off the grip it used and shows that grip's
    // `obj` at its end, so Grip brings up Regrip and Regrip brings back Grip.
    EXPECT_EQ(first->obj.Get(), regrip);
    EXPECT_EQ(second->obj.Get(), grip);
}

TEST_F(LedgePrefabTest, TheClimbPrefabLiftsTheCharacterAboveItsTop) {
    Floor("Floor", 0, 0, 20);
    MakeCharacter({0, 0, 0});
    // The sensor's centre is 2.4 × 0.3 = 0.72 above the feet and it reaches 0.6 up and down, from
    // 0.12 to 1.32, so a marker at 0.7 is met without a jump.
    GameObject& climb = Instance("ledgeclimb", {0.2f, 0.7f, 0});
    float top = climb.GetChild(0)->transform().Position().y;
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return player->isclimbing; }, 0.2f)));
    RunUntil([&] { return !body->isKinematic(); });
    // Read in the very frame the body stops being kinematic, before the launch that follows the
    // rise carries the character away from this height.
    EXPECT_FLOAT_EQ(Feet().y, top + 1);
}

TEST_F(LedgePrefabTest, TheJumpTileAndPadPrefabsSquashAtTheirBaseAndThrowTheCharacter) {
    GameObject& tile = Instance("jumptile", {0, 0.5f, 0});  // a map cell on the floor line
    MakeCharacter({0, 0.7f, 0});
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return jumper->isjump; }, 1)));
    // The squash scales the first child, not the root, so the spring is what has to be measured.
    GameObject& tileSpring = *tile.GetChild(0);
    RunUntil([&] { return tileSpring.transform().LocalScale().y < 0.8f; });
    EXPECT_FLOAT_EQ(tileSpring.transform().Position().y, 0);  // its base stays on the floor line
    // The threshold sits a little under the tile's launch speed of 10, leaving room for a physics
    // step of gravity, about 0.3, before the speed is read.
    EXPECT_TRUE(std::isfinite(RunUntil([&] { return body->velocity().y > 9; }, 0.2f)));

    engine.NewScene("Pad");
    GameObject& padObject = Instance("pad", {0, 0.5f, 0});
    // Building a new character also repoints `body`, `pad` and the fixture's other pointers, which
    // until here refer to the tile scene's character.
    MakeCharacter({0, 0.5f, 0});
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return pad->isjump; }, 1)));
    float launch = RunUntil([&] { return body->velocity().y > 5; }, 1);
    ASSERT_TRUE(std::isfinite(launch));
    EXPECT_EQ(body->velocity(), Vector2(0, 15));
    EXPECT_NEAR(padObject.GetChild(0)->transform().LocalScale().y, 0.5f, 1e-4f);
}

TEST_F(LedgePrefabTest, TheGamesCharacterHopsHangsAndIsThrownByATileAndAPad) {
    Floor("Floor", 0, 0, 40);
    Instance("jumptile", {6, 0.5f, 0});
    Instance("pad", {10, 0.5f, 0});
    // The character comes from its own prefab rather than MakeCharacter, so the fixture's
    // `player`, `body` and `animator` stay null here. Helpers that use them, such as Feet() and
    // Role(), cannot be called in this test.
    GameObject& hero = Instance("character", {0, 0.05f, 0});
    auto* controller = hero.GetComponent<PlayerController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->jumper);
    Run(0.5f);  // settle on the floor
    ASSERT_TRUE(controller->isGrounded);

    // Placed relative to where the character settled, so the marker is in the sensor's reach
    // whatever the exact resting height.
    GameObject& ledge = Instance("ledge", hero.transform().Position() + Vector3{0.2f, 0.6f, 0});
    float start = RunUntil([&] { return controller->isclimbing; }, 0.2f);
    ASSERT_TRUE(std::isfinite(start)) << "the ledge sensor missed the marker";
    // Switched off while the hop runs, so that the same marker cannot start a second hop once the
    // character comes down.
    ledge.SetActive(false);
    RunUntil([&] { return !controller->isclimbing; });
    RunUntil([&] { return controller->isGrounded; });

    GameObject& bar = Instance("ledgehang", hero.transform().Position() + Vector3{0, 0.8f, 0});
    GameObject& grip = *bar.FindChild("Grip");
    // The grip goes inactive the moment a hang starts, which makes it the sign that the bar was
    // caught.
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return !grip.activeSelf(); }, 0.2f)));
    bar.SetActive(false);  // the bar hangs low enough to catch the character again at the end
    ASSERT_TRUE(std::isfinite(RunUntil([&] { return !controller->isclimbing; })));
    RunUntil([&] { return controller->isGrounded; });

    Rigidbody2D& heroBody = *hero.GetComponent<Rigidbody2D>();
    heroBody.SetPosition({6, 0.7f});
    EXPECT_TRUE(std::isfinite(RunUntil([&] { return controller->jumper->isjump; }, 1)));
    EXPECT_TRUE(std::isfinite(RunUntil([&] { return heroBody.velocity().y > 9; }, 0.3f)));
    // The launch flag clears while the character is still in the air, so waiting for it alone
    // would end before the landing.
    RunUntil([&] { return controller->isGrounded && !controller->jumper->isjump; });

    auto* reaction = hero.GetComponent<Jumperdouble>();
    ASSERT_NE(reaction, nullptr);
    heroBody.SetPosition({10, 0.5f});
    heroBody.SetVelocity({0, 0});
    float contact = RunUntil([&] { return reaction->isjump; }, 1);
    ASSERT_TRUE(std::isfinite(contact)) << "the pad went unnoticed";
    // Above 14 only the pad's launch of 15 counts; a tile's launch of 10 would not pass for it.
    float launch = RunUntil([&] { return heroBody.velocity().y > 14; }, 1);
    EXPECT_NEAR(launch - contact, 0.5f, kSlack);
}

}  // namespace
}  // namespace lh::test
