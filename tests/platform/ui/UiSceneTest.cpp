/*
 * Builds UI objects from scene-file JSON with SceneLoader and checks what comes out: component
 * fields, the draw list and the reaction to a touch. BuildObjects gives back an empty string on
 * success and the error text otherwise, and both tests rest on that. The component types have to
 * be registered with the engine before the build, since the JSON names them as strings. In the
 * first test a touch passes through InputState and a Tick to the button, whose bindings call a
 * Recorder that keeps the calls in order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Device.hpp"
#include "platform/render/TempAssets.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiFixture.hpp"

namespace lh {
namespace {

// The menu of a scene file: a level button whose bindings pass each kind of argument, a label,
// an image with a sprite, and the event system with its input module.
constexpr const char* kMenu = R"([
  {"name": "Menu", "components": [{"type": "Recorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "fields": {
      "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 360], "matchWidthOrHeight": 1}}],
   "children": [
     {"name": "Level2", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                             "anchoredPosition": [10, 10], "sizeDelta": [50, 20]}},
        {"type": "Image", "fields": {"sprite": "art/btn.png", "type": "Filled", "fillMethod": "Horizontal",
                                     "fillAmount": 0.25, "color": "#ffcc00"}},
        {"type": "Button", "fields": {
            "onPress": [{"target": "@Menu#Recorder", "method": "OnLeftdown", "arg": 0.5}],
            "onRelease": [{"target": "@Menu", "method": "OnUp"}],
            "onClick": [{"target": "@Menu", "method": "LevelSelect", "arg": 2},
                        {"target": "@Menu", "method": "policy", "arg": "https://example.org"}]}}],
      "children": [{"name": "Label", "components": [
        {"type": "Text", "fields": {"text": "Level 3", "fontSize": 24, "alignment": "MiddleCenter"}}]}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "InputModule"}]}
])";

TEST(UiScene, AMenuFromASceneFileRespondsToClicksThroughItsBindings) {
    TempAssets assets;
    // The picture has to exist before the build: the scene names it as "art/btn.png", relative to
    // the assets folder set below.
    assets.WritePng("art/btn.png", 100, 40);
    Engine::Options options;
    options.assetsDir = assets.root();
    Engine engine(std::move(options));
    RegisterUiTypes(engine);
    Recorder::Register(engine.Registry());
    // With matchWidthOrHeight at 1 the height sets the scale: 720 / 360 = 2.
    RenderWorld::Of(engine).SetScreenSize(1280, 720);  // two pixels per unit
    // An assertion, because the lines below dereference what Find returns without a check.
    ASSERT_EQ(SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(kMenu), "menu"), "");

    auto* image = engine.Find("Level2")->GetComponent<Image>();
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_EQ(image->fillMethod, Image::FillMethod::Horizontal);
    EXPECT_EQ(image->sprite->pixelSize(), (Vector2{100, 40}));
    auto* label = engine.Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

    auto items = UiWorld::Of(engine).DrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, image);  // the button, then its label on top
    EXPECT_EQ(items[1].graphic, label);
    // The anchored position (10, 10) and the size 50 x 20 are doubled by the scale. The fill
    // amount of 0.25 does not narrow this rect.
    EXPECT_EQ(items[0].rect, (Rect{20, 20, 100, 40}));
    // The label has no RectTransform in the scene file, and its rect comes out the same as its
    // parent's.
    EXPECT_EQ(items[1].rect, items[0].rect);

    InputState& input = InputState::Of(engine);
    // The point lies inside the button's 20..120 by 20..60. The label covers the button there, yet
    // the button is the one that must react.
    input.TouchBegin(0, {60, 30});
    // The press gets a frame of its own before the touch ends.
    engine.Tick(1.0f / 60);
    input.TouchEnd(0, {60, 30});
    engine.Tick(1.0f / 60);
    auto* menu = engine.Find("Menu")->GetComponent<Recorder>();
    // Press, release and then the two click bindings in their listed order. The target
    // "@Menu#Recorder" and the plain "@Menu" reach the same component, and each argument arrives
    // as its JSON type: fraction, none, integer, string.
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"OnLeftdown(0.5)", "OnUp", "LevelSelect(2)",
                                                     "policy(https://example.org)"}));
}

TEST(UiScene, UnknownNamesOfUiSettingsAreReportedWithTheirField) {
    Engine engine;
    RegisterUiTypes(engine);
    // "Centre" is no alignment name, so the error has to give the field, the accepted names and
    // the value found.
    std::string error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
        {"name": "Label", "components": [{"type": "Text", "fields": {"alignment": "Centre"}}]}])"),
                                                             "labels");
    EXPECT_NE(error.find("\"alignment\""), std::string::npos) << error;
    EXPECT_NE(error.find("expected one of UpperLeft"), std::string::npos) << error;
    EXPECT_NE(error.find("found \"Centre\""), std::string::npos) << error;

    error = SceneLoader::Of(engine).BuildObjects(nlohmann::json::parse(R"([
        {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"screenMatchMode": "Fit"}}]}])"),
                                                 "canvases");
    EXPECT_NE(error.find("\"screenMatchMode\""), std::string::npos) << error;
    EXPECT_NE(error.find("expected one of MatchWidthOrHeight, Expand, Shrink"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace lh
