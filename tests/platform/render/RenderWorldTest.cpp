/*
 * Checks how rendering components are ordered, selected and filled, working through a real engine
 * rather than mocks. The fixture owns an engine and the render world attached to it; tests add
 * objects with components, then read back the draw list, the main camera or projected points. A
 * second group builds a scene from JSON against a temporary assets folder and inspects the
 * resulting components. Nothing is drawn to a window: the checks stop at component state, lists
 * and coordinates.
 */
#include "platform/render/RenderWorld.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/Screen.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/TempAssets.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh {
namespace {

class RenderWorldTest : public ::testing::Test {
protected:
    // Must stay declared before world, whose initializer takes this engine; members are built in
    // declaration order.
    Engine engine;
    RenderWorld& world = RenderWorld::Of(engine);

    // Returns the component so that a caller can switch it or its object off in the same
    // statement. The name goes on the object, and DrawnNames reads it back through the component.
    SpriteRenderer& MakeRenderer(const char* name, const char* layer, int order, float z = 0) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition({0, 0, z});
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sortingLayerName = layer;
        r.sortingOrder = order;
        return r;
    }
    // Asks for the draw list afresh on each call, so changes made since the last call show up.
    std::vector<std::string> DrawnNames() {
        std::vector<std::string> names;
        for (Component* c : world.DrawList()) names.push_back(c->name());
        return names;
    }
};

TEST_F(RenderWorldTest, DrawOrderIsLayerThenOrderThenDepthAndSkipsWhatIsOff) {
    world.SetSortingLayers({"Background", "Default", "Foreground"});
    MakeRenderer("front", "Foreground", 0);
    MakeRenderer("near", "Default", 1, 0);
    MakeRenderer("far", "Default", 1, 5);  // same layer and order: farther first
    MakeRenderer("back", "Background", 9);
    MakeRenderer("low", "Default", -2);
    // Two ways of being off are covered: this one disables the component, the next deactivates the
    // whole object. Neither name may appear in the expected list.
    MakeRenderer("off", "Default", 0).enabled = false;
    MakeRenderer("hidden", "Default", 0).gameObject().SetActive(false);
    auto& sparks = engine.CreateObject("sparks").AddComponent<ParticleSystem>();
    sparks.sortingLayerName = "Foreground";
    // Order -1 puts the particles before "front", which has order 0 in the same layer, although
    // they were created after it. Particle systems and sprites therefore share one sorted list.
    sparks.sortingOrder = -1;
    EXPECT_EQ(DrawnNames(),
              (std::vector<std::string>{"back", "low", "far", "near", "sparks", "front"}));

    LogCapture log;
    MakeRenderer("typo", "Forground", 0);
    // The list is requested twice on purpose: a warning given on each request would make the count
    // below 2 instead of 1.
    DrawnNames();
    auto names = DrawnNames();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);  // once per unknown name
    EXPECT_TRUE(log.Contains("unknown sorting layer \"Forground\""));
    // The order is now back, low (-2), typo (0), far and near (1), so typo has index 2. Had the
    // unknown layer sorted before or after all known ones, the index would be 0 or the last.
    EXPECT_EQ(std::find(names.begin(), names.end(), "typo") - names.begin(),
              2);  // with Default, order 0
}

TEST_F(RenderWorldTest, TheMainCameraIsTheFirstLiveOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Created before the tagged cameras, so picking simply the first camera would return this one
    // and fail.
    auto& untagged = engine.CreateObject("Overlay").AddComponent<Camera>();
    GameObject& a = engine.CreateObject("Main Camera");
    a.SetTag(Camera::kMainCameraTag);
    auto& first = a.AddComponent<Camera>();
    GameObject& b = engine.CreateObject("Spare");
    b.SetTag(Camera::kMainCameraTag);
    auto& second = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    // Cameras() ignores tags but leaves out the disabled one, and keeps creation order.
    EXPECT_EQ(world.Cameras(), (std::vector<Camera*>{&untagged, &second}));
}

TEST_F(RenderWorldTest, ScreenAndWorldPointsMapThroughTheOrthographicView) {
    auto& cam = engine.CreateObject("Cam").AddComponent<Camera>();
    cam.transform().SetPosition({10, 2, -10});
    cam.orthographicSize = 5;
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    // 16:9 shows 10 units high and 160/9 wide around the camera.
    float halfWidth = 5 * 16.0f / 9.0f;
    struct Case {
        Vector3 world;
        Vector2 screen;
    };
    // Centre, bottom left corner, top right corner, then a point off centre. In the last, 4.5 is
    // 2.5 units above the camera, a quarter of the 10 units shown, so 720 / 4 = 180 pixels above
    // 360 gives 540.
    const Case cases[] = {{{10, 2, 0}, {640, 360}},
                          {{10 - halfWidth, 2 - 5, 0}, {0, 0}},
                          {{10 + halfWidth, 2 + 5, 0}, {1280, 720}},
                          {{10, 4.5f, 0}, {640, 540}}};
    for (const Case& c : cases) {
        Vector3 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        // The z of a screen point is the distance from the camera: world z 0 seen from -10 is 10.
        // The way back needs the same 10 to land on z 0.
        EXPECT_NEAR(s.z, 10, 1e-5);
        Vector3 w = cam.ScreenToWorldPoint({c.screen.x, c.screen.y, 10});
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
    }
    LogCapture log;
    world.SetScreenSize(0, 100);
    EXPECT_TRUE(log.Contains("screen size 0x100 refused"));
    // A square screen must change the aspect of a camera that already exists, from 16:9 to 1.
    world.SetScreenSize(800, 800);
    EXPECT_FLOAT_EQ(cam.aspect(), 1);
}

TEST_F(RenderWorldTest, ARenderersOwnMaterialLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>();
    auto& a = MakeRenderer("a", "Default", 0);
    auto& b = MakeRenderer("b", "Default", 0);
    a.sharedMaterial = b.sharedMaterial = shared;
    // The first call gives this renderer a material of its own and puts it in sharedMaterial;
    // later calls return that same object. Only then can the offset be changed without b seeing
    // it.
    Material& own = a.material();
    own.mainTextureOffset = {0.5f, 0};
    EXPECT_EQ(&a.material(), &own);
    EXPECT_EQ(a.sharedMaterial.get(), &own);
    EXPECT_EQ(shared->mainTextureOffset, (Vector2{0, 0}));
    EXPECT_EQ(b.sharedMaterial, shared);
    EXPECT_NE(&MakeRenderer("c", "Default", 0).material(),
              &own);  // no shared material: a fresh one
}

TEST(RenderScene, SceneFilesSetEveryRenderComponent) {
    TempAssets assets;
    assets.WritePng("art/bg.png", 256, 128);
    assets.Write("materials/scroll.json", R"({"mainTextureScale": [3, 1]})");
    assets.Write("anim/flag.json", R"({"states": [{"name": "wave", "clip": {"loop": true,
        "curves": [{"path": "", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                                  {"time": 1, "value": [0, 0, 10]}]}]}}]})");
    Engine::Options options;
    options.assetsDir = assets.root();
    Engine engine(std::move(options));
    // The scene text names components by type string, so the types are registered before anything
    // is built.
    RegisterRenderTypes(engine);
    std::string error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
        {"name": "Background", "components": [{"type": "SpriteRenderer", "enabled": false, "fields": {
            "sprite": "art/bg.png", "material": "materials/scroll.json", "color": "#80808080",
            "flipX": true, "sortingLayerName": "Back", "sortingOrder": -3}}]},
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera",
            "fields": {"orthographicSize": 4.3}}]},
        {"name": "Flag", "components": [{"type": "Animator", "fields": {"controller": "anim/flag.json"}}]},
        {"name": "Coin", "components": [{"type": "ParticleSystem", "fields": {"looping": false,
            "bursts": [{"time": 0, "count": 12}], "rateOverTime": 0, "gravityModifier": 0.5}}]}])"),
                                                             "scene");
    ASSERT_EQ(error, "");
    // Find still returns the object, because "enabled": false switches off the component and not
    // the object that holds it.
    auto* bg = engine.Find("Background")->GetComponent<SpriteRenderer>();
    EXPECT_FALSE(bg->enabled);
    EXPECT_EQ(bg->sprite->pixelSize(), (Vector2{256, 128}));
    EXPECT_EQ(bg->sharedMaterial->mainTextureScale, (Vector2{3, 1}));
    EXPECT_TRUE(bg->flipX);
    EXPECT_EQ(bg->sortingOrder, -3);
    EXPECT_FLOAT_EQ(Camera::main(engine)->orthographicSize, 4.3f);
    EXPECT_EQ(engine.Find("Flag")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name,
              "wave");
    // No tick has run, so the burst at time 0 is emitted during the build itself. With a rate of 0
    // nothing else adds to the 12.
    EXPECT_EQ(engine.Find("Coin")->GetComponent<ParticleSystem>()->particleCount(), 12);

    error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
        {"name": "Bad", "components": [{"type": "ParticleSystem", "fields": {"bursts": [{"time": 0}]}}]}])"),
                                                 "bad");
    EXPECT_NE(error.find("a burst needs \"time\" (seconds) and \"count\""), std::string::npos)
        << error;
}

}  // namespace
}  // namespace lh
