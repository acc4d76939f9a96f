/*
 * Writes small image, animation and material files into a folder, loads them through an engine
 * rooted there, and checks either the resulting objects or the error text. Loading goes through
 * LoadAsset, which fills an error string and returns something false on failure. An engine reads a
 * path once and hands out the same object afterwards, so tests can compare pointers to prove
 * sharing, and a test that tries several bad texts needs a new path or a new engine for each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/render/AnimatorController.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/TempAssets.hpp"

namespace lh {
namespace {

class RenderAssetsTest : public ::testing::Test {
protected:
    // Must stay declared before the engine: members are initialised in order, and the engine's
    // options read the root from it.
    TempAssets assets;
    Engine engine{[this] {
        Engine::Options o;
        o.assetsDir = assets.root();
        return o;
    }()};
    // The loads below rely on this registration. An engine built inside a test does not get it
    // from here and has to make the same call itself.
    void SetUp() override { RegisterRenderTypes(engine); }

    // Expects the load to fail and returns the reason. It uses EXPECT because the fatal ASSERT
    // macros cannot be used in a function that returns a value; after an unexpected success the
    // test is marked failed but goes on.
    template <class T>
    std::string ErrorOf(const std::string& path) {
        std::string error;
        EXPECT_FALSE(LoadAsset<T>(engine, path, error)) << path;
        return error;
    }
};

TEST_F(RenderAssetsTest, SpriteSizesComeFromThePngHeaderOrTheSvgSize) {
    assets.WritePng("art/coin.png", 64, 32);
    // Covers both quote styles and a size with and without the px unit.
    assets.Write(
        "art/px.svg",
        R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="40px" height='20'></svg>)");
    // With no width or height, the last two viewBox numbers give the size, 12 by 8.
    assets.Write("art/box.svg", R"(<svg viewBox="0 0 12 8" xmlns="http://www.w3.org/2000/svg"/>)");
    // Millimetres are not a pixel size, so the viewBox decides: 30 by 15, not 10 by 5. Its numbers
    // may be separated by commas as well as spaces.
    assets.Write("art/mm.svg", R"(<svg width="10mm" height="5mm" viewBox="0,0,30,15"></svg>)");
    struct Case {
        const char* path;
        Vector2 size;
    };
    const Case cases[] = {{"art/coin.png", {64, 32}},
                          {"art/px.svg", {40, 20}},
                          {"art/box.svg", {12, 8}},
                          {"art/mm.svg", {30, 15}}};
    for (const Case& c : cases) {
        std::string error;
        auto sprite = LoadAsset<Sprite>(engine, c.path, error);
        ASSERT_TRUE(sprite) << c.path << ": " << error;
        EXPECT_EQ(sprite->pixelSize(), c.size) << c.path;
        EXPECT_EQ(sprite->pivot(), Sprite::kDefaultPivot);
    }
    std::string error;
    // Compares the pointers, not the contents: the second load must return the very same sprite.
    EXPECT_EQ(LoadAsset<Sprite>(engine, "art/coin.png", error),
              LoadAsset<Sprite>(engine, "art/coin.png", error));
    EXPECT_EQ(LoadAsset<Sprite>(engine, "art/coin.png", error)->name(), "coin");
}

TEST_F(RenderAssetsTest, ASidecarSetsPivotAndScaleAndBadImagesSayWhy) {
    assets.WritePng("art/hero.png", 64, 32);
    // The sidecar is named after the whole image file name, extension included. At 32 pixels per
    // unit the 64 by 32 image becomes 2 by 1 in the world.
    assets.Write("art/hero.png.json", R"({"pivot": [0.5, 0], "pixelsPerUnit": 32})");
    std::string error;
    auto hero = LoadAsset<Sprite>(engine, "art/hero.png", error);
    ASSERT_TRUE(hero) << error;
    EXPECT_EQ(hero->pivot(), (Vector2{0.5f, 0}));
    EXPECT_EQ(hero->worldSize(), (Vector2{2, 1}));

    assets.WritePng("art/a.png", 8, 8);
    assets.Write("art/a.png.json", R"({"pixelsPerUnit": 0})");
    assets.WritePng("art/b.png", 8, 8);
    assets.Write("art/b.png.json", R"({"border": 2})");
    assets.Write("art/c.png", "hello");
    assets.Write("art/d.svg", "<svg></svg>");
    // Just the PNG signature with nothing after it, so the file is recognised as a PNG and fails
    // at the header instead of being called an unknown format.
    assets.Write("art/e.png", "\x89PNG\r\n\x1a\n");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"art/a.png", "sidecar a.png.json: field \"pixelsPerUnit\": expected a number above 0"},
        {"art/b.png", "unknown key \"border\""},
        {"art/c.png", "not a PNG or SVG image"},
        {"art/d.svg", "no width and height in pixels and no viewBox"},
        {"art/e.png", "PNG without an IHDR header"},
        {"art/none.png", "cannot open"},
        {"../outside.png", "leaves the assets folder"},
    };
    // Messages are matched by substring, so wording around the expected part may change, but the
    // path asked for must appear in every one.
    for (const Case& c : cases) {
        std::string message = ErrorOf<Sprite>(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.path << " -> " << message;
        EXPECT_NE(message.find(c.path), std::string::npos) << "names the file: " << message;
    }
}

TEST_F(RenderAssetsTest, AControllerReadsItsStatesClipsAndTheSpritesTheyShow) {
    assets.WritePng("art/run0.png", 16, 16);
    assets.WritePng("art/run1.png", 16, 16);
    assets.Write("anim/run.json", R"({"loop": true, "curves": [
        {"path": "", "property": "sprite", "keys": [{"time": 0, "value": "art/run0.png"},
                                                    {"time": 0.25, "value": "art/run1.png"}]},
        {"path": "Leg", "property": "scale", "keys": [{"time": 0, "value": [1, 2]}]}]})");
    // The default state is deliberately not the first one listed, so picking the first would fail
    // the test. The three states cover a clip in its own file, no clip at all and a clip written
    // inline.
    assets.Write("anim/player.json", R"({"defaultState": "idle", "states": [
        {"name": "run", "clip": "anim/run.json", "speed": 1.5},
        {"name": "idle"},
        {"name": "blink", "clip": {"length": 2, "curves": [
            {"path": "Eye", "property": "color", "keys": [{"time": 0, "value": "#ff000080"}]}]}}]})");
    std::string error;
    auto controller = LoadAsset<AnimatorController>(engine, "anim/player.json", error);
    ASSERT_TRUE(controller) << error;
    EXPECT_EQ(controller->name(), "player");
    EXPECT_EQ(controller->DefaultState().name, "idle");
    EXPECT_EQ(controller->FindState("idle")->clip, nullptr);

    const AnimatorState* run = controller->FindState("run");
    ASSERT_TRUE(run && run->clip);
    EXPECT_FLOAT_EQ(run->speed, 1.5f);
    EXPECT_TRUE(run->clip->isLooping());
    // The file gives no length, so it comes from the last key, at 0.25 s. The blink clip below
    // states 2 and keeps it although its only key is at 0.
    EXPECT_FLOAT_EQ(run->clip->length(), 0.25f);
    // Pointer equality again: the sprite a key refers to is the same object that a direct load
    // returns.
    EXPECT_EQ(run->clip->curves()[0].keys[1].sprite,
              LoadAsset<Sprite>(engine, "art/run1.png", error));
    EXPECT_EQ(run->clip->curves()[1].keys[0].vector, (Vector3{1, 2, 1}));  // a 2D scale keeps z 1
    EXPECT_EQ(run->clip, LoadAsset<AnimationClip>(engine, "anim/run.json", error));

    const AnimatorState* blink = controller->FindState("blink");
    ASSERT_TRUE(blink && blink->clip);
    EXPECT_FLOAT_EQ(blink->clip->length(), 2);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(blink->clip->curves()[0].keys[0].color.a, 128 / 255.0f, 1e-6);
}

TEST_F(RenderAssetsTest, MalformedAnimationFilesNameThePlaceOfTheFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Places in the messages count from zero. In the first case the times go from 1 to 0.5, so the
    // second key, keys[1], is the one named.
    const Case clips[] = {
        {R"({"curves": [{"property": "position", "keys": [{"time": 1, "value": [0, 0]}, {"time": 0.5, "value": [1, 0]}]}]})",
         "curves[0].keys[1]: keys must be in ascending time"},
        {R"({"curves": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]})",
         "curves[0].property: expected one of position, rotation, scale, color, sprite"},
        {R"({"curves": [{"property": "position", "keys": [{"time": 0, "value": "up"}]}]})",
         "curves[0].keys[0].value: expected an array"},
        {R"({"curves": [{"property": "sprite", "keys": [{"time": 0, "value": "art/missing.png"}]}]})",
         "curves[0].keys[0].value: asset \"art/missing.png\": cannot open"},
        {R"({"curves": [{"property": "sprite", "keys": [{"time": 0, "value": "../../x.png"}]}]})",
         "leaves the assets folder"},
        {R"({"curves": [{"property": "scale", "keys": []}]})",
         "curves[0].keys: expected a non-empty array"},
        {R"({"curves": [], "speed": 2})", "unknown key \"speed\" (expected loop, length, curves)"},
        {R"({"curves": [], "length": -1})", "length: expected seconds"},
        {R"({"loop": true})", "curves: expected an array"},
        {"{\n  oops", "not valid JSON at line 2"},
    };
    for (const Case& c : clips) {
        assets.Write("anim/bad.json", c.text);
        // A new engine each time: assets are read once per engine.
        Engine fresh([&] {
            Engine::Options o;
            o.assetsDir = assets.root();
            return o;
        }());
        RegisterRenderTypes(fresh);
        std::string error;
        EXPECT_FALSE(LoadAsset<AnimationClip>(fresh, "anim/bad.json", error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
    const Case controllers[] = {
        {R"({"states": []})", "states: expected a non-empty array"},
        {R"({"states": [{"name": "a"}], "defaultState": "b"})",
         "the default state \"b\" is not a state"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "two states are named \"a\""},
        {R"({"states": [{"clip": "anim/x.json"}]})", "states[0]: a state needs a \"name\""},
        {R"({"states": [{"name": "a", "clip": "anim/none.json"}]})",
         "states[0].clip: asset \"anim/none.json\""},
    };
    // Gives each text its own file name, so the fixture's engine can load them all without meeting
    // an earlier result.
    for (std::size_t i = 0; i < std::size(controllers); ++i) {
        std::string path = "anim/controller" + std::to_string(i) + ".json";
        assets.Write(path, controllers[i].text);
        std::string message = ErrorOf<AnimatorController>(path);
        EXPECT_NE(message.find(controllers[i].message), std::string::npos)
            << controllers[i].text << " -> " << message;
    }
}

TEST_F(RenderAssetsTest, AMaterialFileIsOneSharedMaterial) {
    assets.Write(
        "materials/bg.json",
        R"({"mainTextureOffset": [0.25, 0], "mainTextureScale": [2, 1], "color": [1, 0, 0]})");
    std::string error;
    auto material = LoadAsset<Material>(engine, "materials/bg.json", error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->name, "bg");
    EXPECT_EQ(material->mainTextureOffset, (Vector2{0.25f, 0}));
    EXPECT_EQ(material->mainTextureScale, (Vector2{2, 1}));
    // The file lists three colour numbers; the missing alpha becomes 1, which is opaque.
    EXPECT_EQ(material->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(material, LoadAsset<Material>(engine, "materials/bg.json", error));
    // A near miss of mainTextureOffset: an unknown key fails the load and is not silently ignored.
    assets.Write("materials/odd.json", R"({"offset": [1, 0]})");
    EXPECT_NE(ErrorOf<Material>("materials/odd.json").find("unknown key \"offset\""),
              std::string::npos);
}

}  // namespace
}  // namespace lh
