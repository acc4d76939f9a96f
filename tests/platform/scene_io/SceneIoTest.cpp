/*
 * Loads scene, prefab and build settings files and checks the objects that come out, as well as
 * what a failed load leaves behind. Registered test components record the values they hold, what
 * they saw in Awake and the calls they receive, which lets the checks tell when a field was filled
 * and not only that it was. Types are registered first, then the build settings, and only then are
 * scenes loaded by name. Broken input must give a message naming the place and leave the engine's
 * objects as they were.
 */
#include "platform/scene_io/SceneLoader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/CallList.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene_io/ScratchDir.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Built from the source directory set at compile time, so the tests do not depend on the folder
// they are started from.
const fs::path kFixtures = fs::path(LEDGEHOP_SOURCE_DIR) / "tests/platform/scene_io/fixtures";
const fs::path kAssets = kFixtures / "assets";

enum class Mood { Calm, Angry, Sleepy };

// Receives button bindings; remembers every call with its argument.
class Target : public Behaviour {
public:
    // Each entry holds the method and the converted argument as text, so one comparison checks
    // targets, argument types and call order together.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void TakeInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void TakeFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void TakeString(const std::string& v) { calls.push_back("string " + v); }
    void TakeBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
};

// Registered with Target as its base, so "#Target" selects it too.
class SpecialTarget : public Target {};

// A field of every kind a scene file can set, and what Awake saw of them.
class Everything : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    Ref<GameObject> buddy;
    Ref<Target> target;
    std::vector<Ref<GameObject>> others;
    std::shared_ptr<PrefabAsset> spawn;
    CallList onClick;

    static inline int s_awakes = 0;  // across all instances, reset by each test
    bool awoken = false;
    // This and the next two are copies taken in Awake. They stay as they were when fields change
    // later, so they prove that position, count and reference were set before Awake ran.
    Vector3 awakePosition;
    int awakeCount = 0;
    GameObject* awakeBuddy = nullptr;

    void Awake() override {
        ++s_awakes;
        awoken = true;
        awakePosition = transform().Position();
        awakeCount = count;
        // Get() is called here, inside Awake, so a reference that was resolved only afterwards
        // would be caught.
        awakeBuddy = buddy.Get();
    }
};

// Must run before a scene that uses these types is built, since files find types, fields and
// methods by the strings given here. Renaming a string breaks the fixtures; renaming the C++
// member does not.
void RegisterTestTypes(TypeRegistry& registry) {
    registry.Register<Target>("Target")
        .Method("Ping", &Target::Ping)
        .Method("TakeInt", &Target::TakeInt)
        .Method("TakeFloat", &Target::TakeFloat)
        .Method("TakeString", &Target::TakeString)
        .Method("TakeBool", &Target::TakeBool);
    registry.Register<SpecialTarget>("SpecialTarget").Base<Target>();
    registry.Register<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("label", &Everything::label)
        .Field("offset", &Everything::offset)
        .Field("tint", &Everything::tint)
        .Field("mood", &Everything::mood)
        .Field("steps", &Everything::steps)
        .Field("buddy", &Everything::buddy)
        .Field("target", &Everything::target)
        .Field("others", &Everything::others)
        .Field("spawn", &Everything::spawn)
        .Field("onClick", &Everything::onClick);
}

void ExpectNear(Vector3 actual, Vector3 expected) {
    // Cosine of 90 degrees in floats is a tiny number and not exactly 0, so exact comparison would
    // fail on rotated objects.
    constexpr float kTolerance = 1e-5f;  // world units; rotations by 90 degrees go through cos
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

Engine::Options FixtureOptions() {
    Engine::Options options;
    options.assetsDir = kAssets;
    return options;
}

// Gives each test a new engine with the test types and the fixture build list, but with no scene
// loaded yet. Tests load the scene they need themselves.
class SceneIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is static and outlives the engine of the previous test, so it has to be
        // reset by hand.
        Everything::s_awakes = 0;
        RegisterTestTypes(engine.Registry());
        std::string error;
        ASSERT_TRUE(SceneLoader::Of(engine).LoadBuildSettings(error)) << error;
    }
    // Throws when nothing is found, which ends the test as a failure instead of going on with a
    // null pointer. Inactive objects are found too, because several fixtures are switched off.
    GameObject& Get(std::string_view path) {
        GameObject* o = engine.FindIncludingInactive(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    template <class T>
    T& Comp(std::string_view path) {
        T* c = Get(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + std::string(path));
        return *c;
    }
    // Keeps the engine's root order, so callers can check order as well as names.
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (GameObject* r : engine.Roots()) names.push_back(r->name());
        return names;
    }

    Engine engine{FixtureOptions()};
};

TEST_F(SceneIoTest, SceneHasItsObjectsHierarchyTransformsTagsAndLayers) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    EXPECT_EQ(engine.ActiveScene().name, "Main");
    EXPECT_EQ(engine.ActiveScene().buildIndex, 0);
    // The order counts here, and inactive roots such as "Switched Off" are part of the list.
    EXPECT_THAT(RootNames(), ElementsAre("Main Camera", "Player", "Canvas", "Switched Off",
                                         "Big Coin", "Coin", "GameManager"));

    GameObject& player = Get("Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 8);  // named in build.json
    EXPECT_EQ(Get("Canvas").layer(), 5);
    EXPECT_EQ(Get("Main Camera").tag(), "MainCamera");
    ASSERT_EQ(player.childCount(), 3);
    EXPECT_EQ(player.GetChild(0)->name(), "FootL");
    EXPECT_EQ(player.GetChild(2)->name(), "Hand");

    EXPECT_EQ(player.transform().LocalPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(player.transform().LocalEulerAngles(), Vector3(0, 0, 90));
    EXPECT_EQ(player.transform().LocalScale(), Vector3(2, 2, 1));
    // FootL at (-0.5, -1): scaled by 2 to (-1, -2), turned 90 degrees to (2, -1), plus (1, 2).
    ExpectNear(Get("Player/FootL").transform().Position(), {3, 1, 0});

    GameObject& hand = Get("Player/Hand");
    EXPECT_FALSE(hand.activeSelf());
    // Find passes over the inactive Hand, while Get above reaches it. Its component has not had
    // Awake either, as its object has never been active.
    EXPECT_EQ(engine.Find("Hand"), nullptr);
    EXPECT_FALSE(hand.GetComponent<Everything>()->awoken);

    GameObject& off = Get("Switched Off");
    EXPECT_TRUE(off.hidden());
    EXPECT_EQ(off.GetComponents<Target>().size(), 2u);  // two entries of one type: two components
    // Disabling a component does not hold Awake back, unlike an inactive object; it only keeps the
    // component from being live.
    auto& disabled = *off.GetComponent<Everything>();
    EXPECT_FALSE(disabled.Enabled());
    EXPECT_TRUE(disabled.awoken);
    EXPECT_FALSE(disabled.IsLive());
    EXPECT_TRUE(Comp<Everything>("Player").IsLive());
}

TEST_F(SceneIoTest, FieldsOfEveryKindAreFilled) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    auto& e = Comp<Everything>("Player");
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, -7);
    EXPECT_EQ(e.speed, 2.5f);
    EXPECT_EQ(e.label, "hero");
    EXPECT_EQ(e.offset, Vector3(1, -2, 0));  // a missing z is 0
    EXPECT_EQ(e.tint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(e.mood, Mood::Sleepy);
    EXPECT_EQ(e.steps, (std::vector<int>{3, 1, 4}));
    ASSERT_NE(e.spawn, nullptr);
    EXPECT_EQ(e.spawn->Path(), "prefabs/coin.json");
    // A channel written as a byte is divided by 255, so 128 becomes about 0.502 and not exactly
    // 0.5.
    EXPECT_EQ(Comp<Everything>("Player/FootL").tint, (Color{1, 128 / 255.0f, 0, 1}));
}

TEST_F(SceneIoTest, ReferencesResolveAbsoluteRelativeToRootAndByType) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    auto& player = Comp<Everything>("Player");
    EXPECT_EQ(player.buddy.Get(), &Get("Player/FootL"));                  // @./FootL
    // Main Camera holds a SpecialTarget. The search by type accepts it only because that type was
    // registered with Target as its base.
    EXPECT_EQ(player.target.Get(), &Comp<SpecialTarget>("Main Camera"));  // #Target: a base
    EXPECT_EQ(player.awakeBuddy, &Get("Player/FootL"));                   // resolved before Awake
    auto& foot = Comp<Everything>("Player/FootL");
    EXPECT_EQ(foot.buddy.Get(), &Get("Player/FootR"));           // @../FootR
    EXPECT_EQ(foot.target.Get(), &Comp<Target>("Player/Hand"));  // @^/Hand, inactive
    // Hand is built before Canvas/Button exists, so references can be resolved only after the
    // whole scene has been made.
    EXPECT_EQ(Comp<Everything>("Player/Hand").buddy.Get(), &Get("Canvas/Button"));  // a later root
}

TEST_F(SceneIoTest, ButtonBindingsCallTheNamedMethodWithItsArgument) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    const CallList& onClick = Comp<Everything>("Canvas/Button").onClick;
    // Four bindings go to the camera and one to Hand, which adds up to the calls checked below.
    ASSERT_EQ(onClick.bindings().size(), 5u);
    onClick.Invoke();
    EXPECT_THAT(Comp<SpecialTarget>("Main Camera").calls,
                ElementsAre("Ping", "int 3", "float " + std::to_string(0.5f), "bool true"));
    // Hand is inactive, yet its method is still called: a binding does not depend on its target
    // being live.
    EXPECT_THAT(Comp<Target>("Player/Hand").calls, ElementsAre("string go"));
}

// Compares two instances of one prefab: "Big Coin" with overrides and "Coin" mostly without. The
// second also shows that overriding one instance leaves the prefab's own values alone.
TEST_F(SceneIoTest, PrefabInstancesTakeTheirOverridesAndKeepTheRest) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    GameObject& big = Get("Big Coin");
    EXPECT_EQ(big.tag(), "Coin");
    EXPECT_EQ(big.layer(), 9);
    EXPECT_EQ(big.transform().LocalPosition(), Vector3(5, 1, 0));
    EXPECT_EQ(big.transform().LocalScale(), Vector3(2, 2, 1));
    ASSERT_EQ(big.GetComponents<Everything>().size(), 1u);  // the entry merged into the prefab's
    ASSERT_NE(big.GetComponent<Target>(), nullptr);         // a type the prefab lacks is added
    ASSERT_EQ(big.childCount(), 2);
    EXPECT_EQ(big.GetChild(0)->name(), "Sparkle");
    EXPECT_EQ(big.GetChild(1)->name(), "Glow");

    auto& e = *big.GetComponent<Everything>();
    EXPECT_EQ(e.count, 10);
    // Label and steps are not touched by the override, so they show that merging goes field by
    // field within one component.
    EXPECT_EQ(e.label, "coin");
    EXPECT_EQ(e.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(e.buddy.Get(), &Get("Big Coin/Sparkle"));  // its own instance's child
    EXPECT_EQ(e.awakeCount, 10);
    EXPECT_EQ(e.awakePosition, Vector3(5, 1, 0));
    // The override replaces the prefab's lists, longer or shorter than they were.
    ASSERT_EQ(e.others.size(), 4u);
    EXPECT_EQ(e.others[1].Get(), &Get("Big Coin/Glow"));
    EXPECT_EQ(e.others[3].Get(), &Get("Canvas/Button"));
    // The prefab has two bindings, as the plain coin shows further down. The override has one, so
    // lists are replaced and not appended to.
    ASSERT_EQ(e.onClick.bindings().size(), 1u);
    e.onClick.Invoke();
    EXPECT_THAT(Comp<SpecialTarget>("Main Camera").calls, ElementsAre("int 10"));

    GameObject& plain = Get("Coin");
    EXPECT_EQ(plain.transform().LocalScale(), Vector3(0.5f, 0.5f, 1));
    auto& p = *plain.GetComponent<Everything>();
    EXPECT_EQ(p.count, 1);
    // The same relative path gives a different object for each instance; here it must be this
    // coin's child and not the one under "Big Coin".
    EXPECT_EQ(p.buddy.Get(), &Get("Coin/Sparkle"));
    p.onClick.Invoke();
    EXPECT_THAT(Comp<Target>("Coin/Sparkle").calls, ElementsAre("Ping", "int 1"));
}

TEST_F(SceneIoTest, RuntimeInstantiateIsPlacedAndFilledBeforeAwake) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    // The asset is owned by the Player's component. The reference stays good because no other
    // scene is loaded in this test.
    const PrefabAsset& coin = *Comp<Everything>("Player").spawn;
    GameObject& player = Get("Player");

    struct Case {
        const char* label;
        GameObject* parent;
    };
    for (const Case& c :
         {Case{"root", nullptr}, Case{"under the rotated, scaled Player", &player}}) {
        SCOPED_TRACE(c.label);
        // The position is in world space, whatever the parent. Under Player at (1, 2), turned 90
        // degrees and scaled by 2, the world point (3, 4) needs the local position (1, -1): scaled
        // (2, -2), turned (2, 2), plus (1, 2).
        GameObject* made = coin.Instantiate(engine, c.parent, Vector3{3, 4, 0});
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parent(), c.parent);
        auto& e = *made->GetComponent<Everything>();
        EXPECT_TRUE(e.IsLive());
        ExpectNear(e.awakePosition, {3, 4, 0});
        ExpectNear(made->transform().Position(), {3, 4, 0});
        // The value 1 comes from the prefab, so fields were filled before Awake here as well.
        EXPECT_EQ(e.awakeCount, 1);
        EXPECT_EQ(e.awakeBuddy, made->FindChild("Sparkle"));
    }
}

TEST_F(SceneIoTest, DontDestroyOnLoadSurvivesTheNextScene) {
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    GameObject* keeper = &Get("GameManager");
    EXPECT_TRUE(engine.SurvivesSceneLoads(*keeper));
    // Taken after the first load, so that only components woken by the second scene count in the
    // difference.
    int awakes = Everything::s_awakes;

    ASSERT_TRUE(engine.LoadSceneNow("Second"));
    EXPECT_EQ(engine.ActiveScene().name, "Second");
    EXPECT_THAT(RootNames(), ElementsAre("Level Two", "GameManager"));
    // Compares addresses: the very same object must survive, not a new one with the same name.
    EXPECT_EQ(engine.FindIncludingInactive("GameManager"), keeper);
    EXPECT_EQ(keeper->GetComponent<Everything>()->label, "keeper");
    EXPECT_EQ(Everything::s_awakes, awakes + 1);  // Level Two only; the keeper is not made again
    // A new scene may refer by path to an object that outlived the old one.
    EXPECT_EQ(Comp<Everything>("Level Two").buddy.Get(), keeper);
}

// A broken scene file: which file, object and field the message must name ("" where the failure
// is not about one), and a fragment that says what is wrong.
struct BrokenCase {
    const char* scene;
    const char* file;
    const char* object;
    const char* field;
    const char* what;
};

// GoogleTest calls this to print the parameter; without it, failures would show the struct as raw
// bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.scene; }

// Runs once for each BrokenCase, on top of the normal fixture with one more entry in the build
// list.
class BrokenSceneTest : public SceneIoTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    void SetUp() override {
        SceneIoTest::SetUp();
        // A file named by an absolute path, inside the assets folder even, is still refused.
        auto scenes = engine.BuildList();
        std::string absolute = (kAssets / "scenes/second.json").string();
        // The path is captured by value because the builder is called long after SetUp has
        // returned. A builder returns its error text, which is empty on success.
        scenes.push_back({"FileAbsolute", [absolute](Engine& e) {
                              return SceneLoader::Of(e).BuildSceneFile(absolute);
                          }});
        engine.SetBuildList(std::move(scenes));
    }
};

// A failed load has to be all or nothing: one error that names the place, and the running scene
// still there with the same objects.
TEST_P(BrokenSceneTest, FailsNamingWhereAndKeepsTheRunningScene) {
    const BrokenCase& c = GetParam();
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    GameObject* player = &Get("Player");
    const int awakes = Everything::s_awakes;

    LogCapture log;
    EXPECT_FALSE(engine.LoadSceneNow(c.scene));
    // Only entries at error level are counted, so a warning in the log does not fail the test.
    // Exactly one error is allowed, which rules out follow-up messages for the same cause.
    std::vector<std::string> errors;
    for (const LogEntry& e : log.Entries())
        if (e.level == LogLevel::Error) errors.push_back(e.text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Lines());
    // An empty fragment is contained in any string, so a case can leave object or field blank
    // without special handling.
    for (const char* part : {c.file, c.object, c.field, c.what})
        EXPECT_THAT(errors[0], HasSubstr(part));

    EXPECT_EQ(engine.ActiveScene().name, "Main");
    EXPECT_EQ(engine.FindIncludingInactive("Player"), player);
    EXPECT_TRUE(Comp<Everything>("Player").IsLive());
    // Main has no root of this name, so finding one would mean that part of the failed scene was
    // left in the engine.
    EXPECT_EQ(engine.FindIncludingInactive("Before"), nullptr);
    EXPECT_EQ(Everything::s_awakes, awakes);  // nothing of the broken scene woke up
    // One frame is run so that work put off until the tick, such as a delayed destroy of the old
    // scene, would show up in the check after it.
    engine.Tick(1.0f / 60.0f);
    EXPECT_EQ(engine.FindIncludingInactive("Player"), player);
}

// The scene name also serves as the test name suffix, so it must be unique in this list and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"UnknownType", "scenes/bad/unknown_type.json", "\"Hero\"", "", "Gizmo"},
        BrokenCase{"UnknownField", "scenes/bad/unknown_field.json", "\"Hero\"", "\"sped\"",
                   "unknown field"},
        BrokenCase{"StringForFloat", "scenes/bad/string_for_float.json", "\"Hero\"", "\"speed\"",
                   "a string"},
        BrokenCase{"FloatForInt", "scenes/bad/float_for_int.json", "\"Hero\"", "\"count\"",
                   "whole number"},
        BrokenCase{"IntOutOfRange", "scenes/bad/int_out_of_range.json", "\"Hero\"", "\"count\"",
                   "3000000000"},
        BrokenCase{"NumberForBool", "scenes/bad/number_for_bool.json", "\"Hero\"", "\"flag\"",
                   "true or false"},
        BrokenCase{"FloatInIntList", "scenes/bad/float_in_int_list.json", "\"Hero\"", "\"steps\"",
                   "whole number"},
        BrokenCase{"BadColour", "scenes/bad/bad_colour.json", "\"Hero\"", "\"tint\"", "#12345g"},
        BrokenCase{"UnknownReference", "scenes/bad/unknown_reference.json", "\"Hero/Arm\"",
                   "\"buddy\"", "@./Hand"},
        BrokenCase{"MissingComponent", "scenes/bad/missing_component.json", "\"Hero\"",
                   "\"target\"", "no such component"},
        // The running scene's objects go once the new one is built; only survivors may be named.
        BrokenCase{"OldSceneReference", "scenes/bad/old_scene_reference.json", "\"Hero\"",
                   "\"buddy\"", "@Player"},
        BrokenCase{"UnknownMethod", "scenes/bad/unknown_method.json", "\"Hero\"", "\"onClick\"",
                   "Explode"},
        BrokenCase{"WrongArgument", "scenes/bad/wrong_argument.json", "\"Hero\"", "\"onClick\"",
                   "TakeInt"},
        BrokenCase{"UnknownObjectKey", "scenes/bad/unknown_object_key.json", "\"Hero\"", "",
                   "\"colour\""},
        // The loop spells the path "prefabs/./loop.json": the same file all the same.
        BrokenCase{"PrefabLoop", "prefabs/loop.json (in scenes/bad/prefab_loop.json)",
                   "\"Hero/Inner\"", "\"prefab\"", "includes itself"},
        BrokenCase{"BrokenPrefab", "prefabs/broken_coin.json (in scenes/bad/broken_prefab.json)",
                   "\"Hero\"", "\"count\"", "whole number"},
        BrokenCase{"Malformed", "scenes/bad/malformed.json", "", "", "JSON"},
        BrokenCase{"PrefabOutside", "scenes/bad/prefab_outside.json", "\"Hero\"", "\"prefab\"",
                   "../outside_prefab.json"},
        BrokenCase{"FileOutside", "../outside.json", "", "", "leaves the assets folder"},
        BrokenCase{"FileAbsolute", "scenes/second.json", "", "", "relative"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.scene); });

// Hostile files: each is refused with a message naming the file and the place, quickly, and
// builds nothing.
TEST(HostileSceneTest, RefusedNamingFileAndPlace) {
    ScratchDir dir;
    Engine::Options options;
    options.assetsDir = dir.path();
    Engine engine(std::move(options));
    RegisterTestTypes(engine.Registry());
    engine.NewScene("Hostile");
    // Builds a chain of nested objects: depth 2 opens two objects with a child list each, closes
    // both with "]}" twice, and the last "]}" closes the outer list and the file.
    auto nested = [](int depth) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < depth; ++i) text += R"({"name": "A", "children": [)";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text + "]}";
    };
    dir.Write("prefabs/broken.json", "{\n  \"name\": \"Coin\",\n  \"tag\": ]\n}");
    // mkfifo does not create folders, so the write into prefabs has to come before it.
    ASSERT_EQ(::mkfifo((dir.path() / "prefabs/pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir.path() / "scenes_pipe.json").c_str(), 0600), 0);

    struct Case {
        std::string file, text;
        std::vector<std::string> fragments;
    };
    const std::vector<Case> cases = {
        // The JSON reader refuses what would exhaust the stack when copied or walked.
        {"scenes/deep.json", nested(20000), {"scenes/deep.json", "nested deeper", "line 1, column"}},
        // Shallow enough for the reader, too deep for the hierarchy.
        {"scenes/tall.json", nested(101), {"scenes/tall.json", "\"A/A/A", "nested deeper than 100"}},
        {"scenes/malformed.json", "{\n  \"objects\": [\n    {\"name\": }\n  ]\n}",
         {"scenes/malformed.json", "line 3, column 14"}},
        {"scenes/prefab.json", R"({"objects": [{"name": "P", "prefab": "prefabs/broken.json"}]})",
         {"\"P\"", "prefabs/broken.json", "line 3, column 10"}},
        {"scenes/pipe_prefab.json", R"({"objects": [{"name": "P", "prefab": "prefabs/pipe.json"}]})",
         {"\"P\"", "prefabs/pipe.json", "not a regular file"}},
        {"scenes/folder_prefab.json", R"({"objects": [{"name": "P", "prefab": "prefabs"}]})",
         {"\"P\"", "not a regular file"}},
        {"scenes/far.json", R"({"objects": [{"name": "F", "position": [1e300, 0]}]})",
         {"\"F\"", "\"position\"", "too large"}},
        {"scenes/fast.json",
         R"({"objects": [{"name": "F", "components": [{"type": "Everything", "fields": {"speed": -1e300}}]}]})",
         {"\"F\"", "Everything", "\"speed\"", "too large"}},
        {"scenes_pipe.json", "", {"scenes_pipe.json", "not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The case without text names the pipe made above. Writing to it would wait for a reader,
        // so it is left as it is.
        if (!c.text.empty()) dir.Write(c.file, c.text);
        std::string error = SceneLoader::Of(engine).BuildSceneFile(c.file);
        for (const std::string& f : c.fragments) EXPECT_THAT(error, HasSubstr(f));
        // One engine serves all cases, so an object left by any failed build would show here.
        EXPECT_TRUE(engine.Roots().empty());
    }
    // A hundred levels still load.
    dir.Write("scenes/hundred.json", nested(100));
    // With 101 levels refused above, this fixes the limit exactly: 100 is the deepest hierarchy
    // accepted.
    EXPECT_EQ(SceneLoader::Of(engine).BuildSceneFile("scenes/hundred.json"), "");
}

TEST(BuildSettingsTest, BrokenSettingsNameTheEntryAndChangeNothing) {
    ScratchDir dir;
    // Valid settings are loaded first, so there is a known state that the broken ones must leave
    // alone.
    dir.Write("scenes/build.json",
              R"({"scenes": [{"name": "A", "file": "scenes/a.json"}], "layers": {"Ground": 8}})");
    Engine::Options options;
    options.assetsDir = dir.path();
    Engine engine(std::move(options));
    SceneLoader& loader = SceneLoader::Of(engine);
    std::string error;
    ASSERT_TRUE(loader.LoadBuildSettings(error)) << error;

    struct Case {
        const char* text;
        const char* what;
    };
    // Layer numbers run from 0 to 31, so 32 and -1 lie just outside. The wrapped number would
    // become 8 if it were cut to 32 bits before the range check. In the last case the layer itself
    // is valid, so it shows that nothing is applied until the whole file has been checked.
    const Case cases[] = {
        {R"({"scenes": [)", "not valid JSON"},
        {R"({"scenes": 3})", "\"scenes\""},
        {R"({"scenes": [{"name": "B"}]})", "scene 0"},
        {R"({"scenes": [], "layers": {"Deep": 32}})", "\"Deep\""},
        {R"({"scenes": [], "layers": {"Below": -1}})", "\"Below\""},
        {R"({"scenes": [], "layers": {"Wrapped": 4294967304}})", "\"Wrapped\""},  // 2^32 + 8
        {R"({"scenes": [], "layers": {"Renamed": 8}, "extra": 1})", "\"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("scenes/build.json", c.text);
        error.clear();
        EXPECT_FALSE(loader.LoadBuildSettings(error));
        EXPECT_THAT(error, HasSubstr("scenes/build.json"));
        EXPECT_THAT(error, HasSubstr(c.what));
        // Several cases hold an empty scene list, which would make this 0 if it were applied. It
        // is an ASSERT because the next line reads element 0.
        ASSERT_EQ(engine.SceneCountInBuildSettings(), 1);
        EXPECT_EQ(engine.BuildList()[0].name, "A");
        EXPECT_EQ(engine.Layers().LayerToName(8), "Ground");
    }
}

}  // namespace
}  // namespace lh
