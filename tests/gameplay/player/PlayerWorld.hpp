/*
 * Puts the game's character into a scene assembled from JSON and steps it frame by frame, so a
 * test can act on it and read back the result. The constructor loads the build settings and
 * registers the component types; SetUp then has Build create the objects, add a floor and look up
 * the pointers the tests use. After that a test adds boxes or triggers, advances time with Steps
 * or StepsUntil, and reads state through the small query helpers. The engine owns the whole scene,
 * and the fixture only borrows from it.
 */
#pragma once
// A small level for the character: the real character prefab on a floor, the real level
// controller with stand-in panels, a camera and the sound player. Frames are one physics step
// (0.02 s) long unless a test says otherwise, so times count in whole steps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "flow/LevelFlowTypes.hpp"
#include "flow/Main.hpp"
#include "flow/MenuTypes.hpp"
#include "flow/SoundManager.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/LedgeTypes.hpp"
#include "gameplay/LevelPropTypes.hpp"
#include "gameplay/PlayerController.hpp"
#include "gameplay/PlayerTypes.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/input/InputTypes.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh::test {

using nlohmann::json;

class PlayerWorld : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one frame of this length is one physics step
    // Comes to 14.715 units per second squared, kept as a positive magnitude.
    static constexpr float kGravity = 9.81f * 1.5f;  // the prefab's gravity scale

    // Leaves the scene empty and the raw pointers null. A failure here is reported with EXPECT
    // because googletest's ASSERT macros return from the function, which a constructor does not
    // allow.
    PlayerWorld() {
        Engine::Options options;
        options.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
        engine = std::make_unique<Engine>(std::move(options));
        std::string error;
        EXPECT_TRUE(SceneLoader::Of(*engine).LoadBuildSettings(error)) << error;  // layer names
        engine->NewScene("GamePlay");
        // Build names component types as strings in JSON, so the types have to be registered
        // before it runs.
        TypeRegistry& r = engine->Registry();
        RegisterPhysicsTypes(r);
        RegisterRenderTypes(*engine);
        RegisterAudioTypes(*engine);
        RegisterInputTypes(*engine);
        RegisterUiTypes(*engine);
        RegisterPlayerTypes(r);
        RegisterLedgeTypes(r);
        RegisterLevelPropTypes(r);
        RegisterLevelFlowTypes(r);
        RegisterMenuTypes(r);
    }

    /// Builds the level; the character stands on the floor (top at y 0) at `start`.
    void SetUp() override { Build({0, 0, 0}); }

    // Meant to run once per test: it creates objects under fixed names and finds them again by
    // name. A test that needs another start position can override SetUp and pass it here.
    void Build(Vector3 start) {
        json objects = json::array();
        // The braces matter: nlohmann::json makes an object of a list whose elements are all pairs
        // starting with a string, and an array of any other list. So {0, 0, -10} is an array, and
        // the extra braces around a single component make "components" an array of one object.
        objects.push_back({{"name", "Camera"},
                           {"position", {0, 0, -10}},
                           {"components", {{{"type", "Camera"}, {"fields", {{"orthographicSize", 4.3}}}}}}});
        objects.push_back(Audio("Effects", false));
        objects.push_back(Audio("Loop", true));
        // In the reference strings, the part after "@" is an object's path and the part after "#"
        // a component on it.
        objects.push_back(
            {{"name", "Sound"},
             {"components",
              {{{"type", "SoundManager"},
                {"fields",
                 {{"effectSource", "@Effects#AudioSource"},
                  {"loopSource", "@Loop#AudioSource"},
                  {"jump", "audio/jump.json"},
                  {"footsteps", "audio/footsteps.json"},
                  {"explosion", "audio/explosion.json"}}}}}}});
        // These start inactive, so a later true from Active means that something switched the
        // panel on.
        for (const char* panel : {"Win", "Revive", "Fail", "HandOffer", "Finish"})
            objects.push_back({{"name", panel}, {"active", false}});
        objects.push_back({{"name", "Pause"}});
        objects.push_back({{"name", "Level0"}, {"active", false}});
        objects.push_back({{"name", "Texts"},
                           {"children",
                            {TextObject("Balance"), TextObject("Counter"), TextObject("Label"),
                             {{"name", "DoubleOffer"}, {"children", {TextObject("Plus")}}}}}});
        // Main refers to Player, which comes later in the list, and Player refers back to Main, so
        // both go into the same BuildObjects call.
        objects.push_back(
            {{"name", "Main"},
             {"components",
              {{{"type", "Main"},
                {"fields",
                 {{"txt", "@Texts/Balance#Text"},
                  {"adtxt", "@Texts/DoubleOffer/Plus#Text"},
                  {"Cointxt", "@Texts/Counter#Text"},
                  {"lvltxt", "@Texts/Label#Text"},
                  {"playerObject", "@Player"},
                  {"winpannel", "@Win"},
                  {"revivepannel", "@Revive"},
                  {"adpannel", "@HandOffer"},
                  {"failpannel", "@Fail"},
                  {"Levels", {"@Level0"}},
                  {"finapartichar", "@Finish"},
                  {"pausbtn", "@Pause"}}}}}}});
        objects.push_back({{"name", "Effects FX"},
                           {"children",
                            {{{"name", "Coin"}, {"components", {Particles()}}},
                             {{"name", "Blast"}, {"components", {Particles()}}}}}});
        objects.push_back({{"prefab", "prefabs/character.json"},
                           {"name", "Player"},
                           {"position", {start.x, start.y, start.z}},
                           {"components",
                            {{{"type", "PlayerController"},
                              {"fields",
                               {{"gameManager", "@Main#Main"},
                                {"cam", "@Camera#Camera"},
                                {"CoinParti", "@Effects FX/Coin#ParticleSystem"},
                                {"ExplosionParti", "@Effects FX/Blast#ParticleSystem"}}}}}}});
        std::string error = SceneLoader::Of(*engine).BuildObjects(objects, "player world");
        // On failure this returns from Build with the pointers still null. When SetUp made the
        // call, googletest then skips the test body, so nothing uses them.
        ASSERT_EQ(error, "");
        // Centre -0.5 with height 1 puts the top at y 0; the floor runs from x -30 to 30.
        floor = &Box("Floor", {0, -0.5f, 0}, {60, 1}, "Ground");
        playerObject = engine->Find("Player");
        player = playerObject->GetComponent<PlayerController>();
        main = engine->Find("Main")->GetComponent<Main>();
        body = playerObject->GetComponent<Rigidbody2D>();
        camera = engine->Find("Camera")->GetComponent<Camera>();
        // Five steps are 0.1 s, so a test body does not begin at time zero.
        Steps(5);  // settle on the floor
    }

    static json Audio(const char* name, bool loop) {
        return {{"name", name},
                {"components",
                 {{{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}, {"loop", loop}}}}}}};
    }
    static json TextObject(const char* name) {
        return {{"name", name}, {"components", {{{"type", "Text"}}}}};
    }
    static json Particles() {
        return {{"type", "ParticleSystem"}, {"fields", {{"playOnAwake", false}}}};
    }

    /// A static box of `size` centred on `at`, on a named layer, with a tag.
    BoxCollider2D& Box(std::string name, Vector3 at, Vector2 size, const char* layer,
                       const char* tag = "Untagged", bool trigger = false) {
        GameObject& o = engine->CreateObject(std::move(name));
        o.transform().SetPosition(at);
        // The layer name resolves through the build settings loaded in the constructor.
        o.SetLayer(engine->Layers().NameToLayer(layer));
        o.SetTag(tag);
        auto& box = o.AddComponent<BoxCollider2D>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    /// A trigger of half a unit on the character's body (its middle is 0.7 above its feet).
    GameObject& TriggerAtPlayer(std::string name, const char* tag, Vector3 offset = {}) {
        // With no offset the trigger spans 0.45 to 0.95 above the feet. The position is read once,
        // so the trigger does not follow a moving character.
        Vector3 at = playerObject->transform().Position() + Vector3{0, 0.7f, 0} + offset;
        return Box(std::move(name), at, {0.5f, 0.5f}, "Trigger", tag, true).gameObject();
    }

    // `n` counts frames, not physics steps: with a frame of 0.01 s, two frames make one step.
    void Steps(int n, float frame = kStep) {
        for (int i = 0; i < n; ++i) engine->Tick(frame);
    }
    /// Steps until `done` holds, at most `limit` steps; returns the steps taken (limit + 1 when
    /// it never held).
    template <class F>
    int StepsUntil(F done, int limit) {
        // The condition is tested only after a tick, so one that already holds still costs a step
        // and gives 1. With a limit of 50, a result of 51 means it never held.
        for (int i = 1; i <= limit; ++i) {
            engine->Tick(kStep);
            if (done()) return i;
        }
        return limit + 1;
    }

    std::string State() const {
        return playerObject->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name;
    }
    bool Active(const char* name) const {
        // An unknown name gives false, just as an inactive object does.
        GameObject* o = engine->FindIncludingInactive(name);
        return o && o->activeSelf();
    }
    float X() const { return playerObject->transform().Position().x; }

    std::unique_ptr<Engine> engine;
    // These are null until Build fills them, and must not be used after their object is destroyed.
    GameObject* playerObject = nullptr;
    PlayerController* player = nullptr;
    Main* main = nullptr;
    Rigidbody2D* body = nullptr;
    Camera* camera = nullptr;
    BoxCollider2D* floor = nullptr;
};

}  // namespace lh::test
