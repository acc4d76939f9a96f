// The level prop prefabs as the levels use them: tags, layers, behaviours and their wiring.

#include <nlohmann/json.hpp>

#include "PropsFixture.hpp"
#include "flow/MenuTypes.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/CheckPoint.hpp"
#include "gameplay/EnemyAI.hpp"
#include "gameplay/LevelPropTypes.hpp"
#include "gameplay/tilemanager.hpp"
#include "gameplay/tileshaker.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh::test {
namespace {

// Builds the shipped prop prefabs from the assets directory into an empty scene and checks what
// comes out: names, tags, layers, colliders and the references between components. The constructor
// registers the component types first, then each test calls Instance() for the prefabs it needs,
// and these gather in one scene owned by the engine. Two tests inspect the built objects without
// advancing time, while the last one ticks the engine to follow the shaking tile through its
// cycle.
class PrefabTest : public ::testing::Test {
protected:
    PrefabTest() : engine(Options()) {
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(SceneLoader::Of(engine).LoadBuildSettings(error)) << error;
        engine.NewScene("Prefabs");
        RegisterPhysicsTypes(engine.Registry());
        RegisterRenderTypes(engine);
        RegisterLevelPropTypes(engine.Registry());
        RegisterMenuTypes(engine.Registry());
    }
    // Static because the constructor calls it in its initializer list, before the engine member
    // exists.
    static Engine::Options Options() {
        Engine::Options o;
        o.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
        return o;
    }
    // Wraps a single prefab reference in a one-element object array, so "coin" is read from
    // prefabs/coin.json, and builds it at the given position.
    GameObject& Instance(const std::string& prefab, Vector3 at = {0, 0, 0}) {
        nlohmann::json o = {{"prefab", "prefabs/" + prefab + ".json"},
                            {"position", {at.x, at.y, at.z}}};
        std::string error =
            SceneLoader::Of(engine).BuildObjects(nlohmann::json::array({o}), prefab);
        EXPECT_EQ(error, "");
        // Relies on the newest root being last, since earlier instances stay in the scene.
        return *engine.Roots().back();
    }
    std::string LayerName(const GameObject& o) const {
        return engine.Layers().LayerToName(o.layer());
    }

    Engine engine;
};

TEST_F(PrefabTest, TagsNamesAndLayersAreWhatTheCharacterLooksFor) {
    struct Case {
        const char* prefab;
        const char* name;
        const char* tag;
        const char* layer;
        bool trigger;
    };
    // The first entry spells out Case so the list's element type can be deduced; the others
    // convert to it.
    for (Case c : {Case{"coin", "Coin", "Coin", "Trigger", true},
                   {"enemy", "Enemy", "Enemy", "Enemy", false},
                   {"enemyturn", "EnemyTurn", "Untagged", "Enemy", true},  // the character passes
                   {"tnt", "TNT", "TNT", "Trigger", true},
                   {"checkpoint", "Checkpoint", "checkpoint", "Trigger", true},
                   {"pickup", "HandPickup", "pick", "Trigger", true},
                   {"door", "DoorComplete", "Untagged", "Trigger", true},
                   {"shakingtile", "ShakingTile", "Untagged", "Ground", false},
                   {"hiddentile", "HiddenTiles", "Untagged", "Trigger", true},
                   {"plank", "Plank", "Untagged", "Ground", false}}) {
        GameObject& o = Instance(c.prefab);
        EXPECT_EQ(o.name(), c.name) << c.prefab;
        EXPECT_EQ(o.tag(), c.tag) << c.prefab;
        EXPECT_EQ(LayerName(o), c.layer) << c.prefab;
        // Looks at the root object's own collider: the enemy's is solid although its Probe child
        // carries a trigger.
        auto* collider = o.GetComponent<Collider2D>();
        // A missing collider ends the whole test, leaving later prefabs unchecked, whereas the
        // other mismatches are all reported.
        ASSERT_NE(collider, nullptr) << c.prefab;
        EXPECT_EQ(collider->isTrigger(), c.trigger) << c.prefab;
    }
}

TEST_F(PrefabTest, BehavioursAreWiredToTheirParts) {
    GameObject& enemy = Instance("enemy");
    auto* ai = enemy.GetComponent<EnemyAI>();
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(ai->triggerCollider);
    // Compares addresses, so a reference to another instance's probe would fail too.
    EXPECT_EQ(&ai->triggerCollider->gameObject(), enemy.FindChild("Probe"));
    EXPECT_TRUE(ai->triggerCollider->isTrigger());
    EXPECT_TRUE(ai->ground.Contains(engine.Layers().NameToLayer("Ground")));

    GameObject& checkpoint = Instance("checkpoint");
    EXPECT_NE(checkpoint.GetComponent<CheckPoint>(), nullptr);
    ASSERT_NE(checkpoint.GetComponent<Animator>(), nullptr);
    EXPECT_FALSE(checkpoint.GetComponent<Animator>()->Enabled());  // enabled by the touch

    GameObject& pickup = Instance("pickup");
    auto* hand = pickup.GetComponent<characterchange>();
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->ispick);
    EXPECT_EQ(hand->characters.size(), 15u);

    GameObject& group = Instance("hiddentile");
    auto* manager = group.GetComponent<tilemanager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->tiles.size(), 4u);
    for (auto& tile : manager->tiles) {
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->activeSelf());
        EXPECT_EQ(LayerName(*tile), "Ground");
    }
}

TEST_F(PrefabTest, ShakingTilePlaysItsFallingAndReturningLooks) {
    GameObject& tile = Instance("shakingtile");
    auto* shaker = tile.GetComponent<tileshaker>();
    auto* animator = tile.GetComponent<Animator>();
    ASSERT_NE(shaker, nullptr);
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->Enabled());
    engine.Tick(0.01f);

    // Calling shake() directly bypasses the contact handler, so the flag is set by hand; without
    // it the final isfall check would prove nothing.
    shaker->isfall = true;
    shaker->shake();  // as a contact would
    // At 0.7 s both wiggles are over and the tile is falling.
    engine.RunFor(0.7f, 0.01f);
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "tilecolor");
    engine.RunFor(3.2f, 0.01f);  // 3.9 s: rising
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "tilecoloron");
    // 0.7 + 3.2 + 0.6 = 4.5 s, just past the 4.3 s cycle, which leaves room for steps that start a
    // frame late.
    engine.RunFor(0.6f, 0.01f);  // back
    EXPECT_FALSE(shaker->isfall);
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(tile.GetComponent<Collider2D>()->Enabled());
}

}  // namespace
}  // namespace lh::test
