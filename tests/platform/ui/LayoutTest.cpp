/*
 * Checks the arithmetic of UI layout: how a canvas gets its scale factor from a screen size, and
 * how anchors, pivot, position and size become a pixel rect. The screen size is passed in as an
 * argument, so no frame is run and no screen has to be set up. The scale tests change one canvas
 * from case to case, while the rect tests fix the scale at 2, so their expected pixels are twice
 * the canvas units.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {
namespace {

TEST(CanvasScale, TheReferenceResolutionStretchesByWidthHeightOrABlendOfBoth) {
    Engine engine;
    auto& canvas = engine.CreateObject("Canvas").AddComponent<Canvas>();
    struct Case {
        Vector2 screen;
        float match, scale;
    };
    // The blend works on the ratios' powers, not on their average. For 2560x720 the ratios are 2
    // and 1, and a match of 0.5 gives the square root of 2, not 1.5; for 640x1440 they are 0.5 and
    // 2 and cancel to 1. At 1920x1080 both are 1.5, so the match makes no difference.
    const Case cases[] = {
        {{1280, 720}, 0.3f, 1}, {{2560, 720}, 0, 2},
        {{2560, 720}, 1, 1},    {{2560, 720}, 0.5f, std::sqrt(2.0f)},
        {{640, 1440}, 0.5f, 1}, {{1920, 1080}, 0.7f, 1.5f},
    };
    for (const Case& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactorFor(c.screen), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y;
    }
    // In this mode the screen size plays no part: the set factor comes back unchanged.
    canvas.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(canvas.ScaleFactorFor({300, 200}), 1.5f);
}

// A 1280x720 reference: Expand keeps all of it on screen (the canvas grows on the spare axis),
// Shrink fills the screen with it (the canvas loses some of one axis).
TEST(CanvasScale, ExpandAndShrinkFitTheReferenceByTheTighterOrLooserAxis) {
    Engine engine;
    auto& canvas = engine.CreateObject("Canvas").AddComponent<Canvas>();
    struct Case {
        CanvasScreenMatchMode mode;
        Vector2 screen;
        float scale;
    };
    // Expand takes the smaller of the two axis ratios and Shrink the larger. For 800x800 they are
    // 800 / 1280 = 0.625 and 800 / 720; for 1600x720 they are 1.25 and 1.
    const Case cases[] = {
        {CanvasScreenMatchMode::Expand, {800, 800}, 0.625f},  // canvas 1280 x 1280
        {CanvasScreenMatchMode::Expand, {1600, 720}, 1},      // canvas 1600 x 720
        {CanvasScreenMatchMode::Expand, {1024, 768}, 0.8f},   // canvas 1280 x 960
        {CanvasScreenMatchMode::Expand, {2560, 1440}, 2},     // the reference's shape
        {CanvasScreenMatchMode::Shrink, {800, 800}, 800.0f / 720},
        {CanvasScreenMatchMode::Shrink, {1600, 720}, 1.25f},
    };
    for (const Case& c : cases) {
        canvas.screenMatchMode = c.mode;
        EXPECT_NEAR(canvas.ScaleFactorFor(c.screen), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y;
    }
    // A window minimised to nothing must not make a canvas of infinite units.
    EXPECT_EQ(canvas.ScaleFactorFor({0, 0}), 1);
}

// On a 1280x720 screen with two pixels per canvas unit the canvas is 640x360 units.
class RectLayout : public ::testing::Test {
protected:
    static constexpr Vector2 kScreen{1280, 720};
    Engine engine;
    GameObject& root = engine.CreateObject("Canvas");
    void SetUp() override {
        auto& canvas = root.AddComponent<Canvas>();
        canvas.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
        canvas.scaleFactor = 2;
    }
    // Makes an object under the parent and sets its whole layout. Anchors and pivot are fractions
    // from the bottom-left corner, position and size are canvas units. The engine owns the object;
    // the reference is only borrowed.
    RectTransform& Element(GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 position, Vector2 size) {
        auto& rt = engine.CreateObject("Element", &parent).AddComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return rt;
    }
};

TEST_F(RectLayout, AnchorsPivotAndSizePlaceTheElementInItsParent) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;
    };
    // The first case by hand: the centre (320, 180) less half the size (50, 25) is (270, 155),
    // doubled (540, 310). For the corner, (640, 360) less the inset and the size is (580, 330),
    // doubled (1160, 660). Between spread anchors sizeDelta is added to the stretched size: 640 -
    // 20 = 620 units, or 1240 pixels.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {540, 310, 200, 100}},
        {"top-right corner, inset",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {50, 20},
         {1160, 660, 100, 40}},
        {"stretched with padding",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {20, 20, 1240, 680}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 10, 1280, 60}},
    };
    for (const Case& c : cases) {
        RectTransform& rt = Element(root, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        // ScreenRect returns an optional, and an empty one never equals a rect, so a missing
        // result fails here too.
        EXPECT_EQ(rt.ScreenRect(kScreen), c.screen) << c.what;
    }
}

TEST_F(RectLayout, AParentsScaleShrinksItsChildrenAboutItsPivot) {
    RectTransform& panel =
        Element(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // Halves 200x100 units to 100x50 about the centre, so the panel's corner is at (270, 155)
    // units. The badge's inset and size are halved with it: its top-left is 5 units in from the
    // panel's top-left, at (275, 200), and it is 20x10 units, giving pixels (550, 380, 40, 20).
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    RectTransform& badge = Element(panel.gameObject(), {0, 1}, {0, 1}, {0, 1}, {10, -10}, {40, 20});
    EXPECT_EQ(panel.ScreenRect(kScreen), (Rect{540, 310, 200, 100}));
    EXPECT_EQ(badge.ScreenRect(kScreen), (Rect{550, 380, 40, 20}));

    // An object without a RectTransform fills its parent; outside a canvas there is no rect.
    GameObject& plain = engine.CreateObject("Plain", &panel.gameObject());
    auto& inner = Element(plain, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The panel's rect was checked above, so this cannot pass by comparing two empty results.
    EXPECT_EQ(inner.ScreenRect(kScreen), panel.ScreenRect(kScreen));
    auto& loose = engine.CreateObject("Loose").AddComponent<RectTransform>();
    EXPECT_FALSE(loose.ScreenRect(kScreen).has_value());
}

}  // namespace
}  // namespace lh
