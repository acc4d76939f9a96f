/*
 * Feeds pointer, touch, key and action input through engine frames and checks which button
 * bindings are called, in what order and with which arguments. Input is set on the InputState and
 * acted on in the next Tick, so a press and its release take a frame each. The bindings write to
 * the fixture's recorder, and TakeCalls empties it, so an assertion sees only the calls since the
 * previous TakeCalls. Tests that need more than the shared run button add labels, panels, groups
 * or a second event system to the same canvas or engine.
 */
#include "platform/ui/EventSystem.hpp"

#include <functional>

#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiFixture.hpp"

namespace lh {
namespace {

using Calls = std::vector<std::string>;

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, APressAndReleaseOnTheScaledButtonCallItsBindingsWithTheirArguments) {
    // An ASSERT, because the points used below mean nothing if the button is not at this rect.
    ASSERT_EQ(left->GetComponent<RectTransform>()->ScreenRect(), (Rect{40, 40, 200, 100}));
    input.PointerDown({45, 45});
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)"}));
    EXPECT_EQ(left->pressCount(), 1);
    // Not the point that was pressed, but still inside the same button, so it counts as a click.
    // The release binding is called before the click binding.
    input.PointerUp({200, 120});
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"OnUp", "LevelSelect(2)"}));
    EXPECT_EQ(left->pressCount(), 0);

    struct Case {
        Vector2 point;
        bool hits;
    };
    // The rect is half-open: its left and bottom edges belong to the button, while x = 240 and y =
    // 140 are already outside.
    const Case cases[] = {
        {{40, 40}, true},      {{239.5f, 139.5f}, true}, {{240, 100}, false}, {{100, 140}, false},
        {{39.5f, 100}, false}, {{25, 25}, false},  // where the button would be unscaled
    };
    UiWorld& ui = UiWorld::Of(engine);
    for (const Case& c : cases)
        EXPECT_EQ(ui.ButtonAt(c.point) == left, c.hits) << c.point.x << "," << c.point.y;
}

TEST_F(EventSystemTest, AReleaseAwayFromTheButtonEndsThePressWithoutAClick) {
    // The press still gets its OnUp, so whatever it started can be ended; only the click is left
    // out.
    Click({100, 100}, {1000, 1000});
    EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)", "OnUp"}));
    Click({1000, 1000}, {100, 100});  // a press that began elsewhere is not this button's
    EXPECT_EQ(TakeCalls(), Calls{});
}

// Each case switches one thing off, expects silence, then switches it on again and expects the
// full set of calls. The second half shows that nothing from the ignored click lingers, and it
// leaves the scene ready for the next case.
TEST_F(EventSystemTest, ADisabledButtonOrEventSystemIgnoresPresses) {
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"button disabled", [&](bool on) { left->SetEnabled(on); }},
        {"button not interactable", [&](bool on) { left->interactable = on; }},
        {"button hidden", [&](bool on) { left->gameObject().SetActive(on); }},
        {"canvas disabled", [&](bool on) { canvas->SetEnabled(on); }},
        {"event system disabled", [&](bool on) { events->SetEnabled(on); }},
        {"input module disabled", [&](bool on) { module->SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        c.set(false);
        Click({100, 100});
        EXPECT_EQ(TakeCalls(), Calls{}) << c.what;
        c.set(true);
        Click({100, 100});
        EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)", "OnUp", "LevelSelect(2)"})) << c.what;
    }
}

TEST_F(EventSystemTest, TurningTheInputOffDuringAPressDropsItWithoutARelease) {
    input.PointerDown({100, 100});
    engine.Tick(kFrame);
    module->SetEnabled(false);
    engine.Tick(kFrame);
    module->SetEnabled(true);
    // The release arrives with the module on again, so the missing OnUp means the press was
    // forgotten, not that the release went unseen.
    input.PointerUp({100, 100});
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)"}));

    // A button made non-interactable while held still gets its release, but no click.
    input.PointerDown({100, 100});
    engine.Tick(kFrame);
    left->interactable = false;
    input.PointerUp({100, 100});
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)", "OnUp"}));
}

TEST_F(EventSystemTest, WhatLiesInFrontCatchesThePointerAndALabelPassesItToItsButton) {
    GameObject& label = engine.CreateObject("Label", &left->gameObject());
    // No RectTransform is added, so the label takes up its parent's whole rect. It has no button
    // itself; the hit goes up to the button on its parent.
    label.AddComponent<Text>().text = "<";
    Click({100, 100});  // the label fills the button and is hit first
    EXPECT_EQ(TakeCalls().front(), "OnLeftdown(-1)");

    // A later sibling of the run button, so it lies in front. Anchors from 0 to 1 with a zero
    // sizeDelta stretch it over the whole canvas.
    GameObject& panel = engine.CreateObject("RevivePanel", &canvas->gameObject());
    auto& rt = panel.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    // The image alone is enough to stop the pointer: the click ends at the panel, which has no
    // button to call. Clearing raycastTarget lets the click through to the three usual calls while
    // the image stays in place.
    auto& shade = panel.AddComponent<Image>();
    Click({100, 100});
    EXPECT_EQ(TakeCalls(), Calls{});
    shade.raycastTarget = false;
    Click({100, 100});
    EXPECT_EQ(TakeCalls().size(), 3u);
}

TEST_F(EventSystemTest, EachFingerReleasesTheButtonItPressed) {
    // At two pixels per unit this covers x 2200 to 2400 and y 40 to 240, so the second finger
    // begins inside it and ends above it, at y 300.
    Button& jump = MakeButton("Jump", canvas->gameObject(), {1100, 20}, {100, 100});
    jump.onPress.Bind(*recorder, "policy", std::string("down"));
    jump.onRelease.Bind(*recorder, "policy", std::string("up"));
    input.TouchBegin(0, {100, 100});   // run with one thumb
    input.TouchBegin(1, {2300, 100});  // jump with the other
    engine.Tick(kFrame);
    // The release goes to the button this finger pressed, although the finger is no longer over
    // it, and must not end the press that finger 0 still holds on the run button.
    input.TouchEnd(1, {2300, 300});  // slid off the jump button before lifting
    engine.Tick(kFrame);
    input.TouchEnd(0, {100, 100});
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(),
              (Calls{"OnLeftdown(-1)", "policy(down)", "policy(up)", "OnUp", "LevelSelect(2)"}));
}

TEST_F(EventSystemTest, AKeyAndTheOnScreenButtonOfOneActionReachTheSameBinding) {
    // From here the button answers to the action as well as to the pointer. The pointer's calls
    // serve as the reference that key and pad must match exactly, click included.
    left->action = InputState::kActionLeft;
    Click({100, 100});
    Calls byPointer = TakeCalls();
    input.PressKey(Key::LeftArrow);
    engine.Tick(kFrame);
    input.ReleaseKey(Key::LeftArrow);
    engine.Tick(kFrame);
    Calls byKey = TakeCalls();
    input.ActionPress(InputState::kActionLeft);  // a gamepad
    engine.Tick(kFrame);
    input.ActionRelease(InputState::kActionLeft);
    engine.Tick(kFrame);
    Calls byPad = TakeCalls();
    EXPECT_EQ(byPointer, (Calls{"OnLeftdown(-1)", "OnUp", "LevelSelect(2)"}));
    EXPECT_EQ(byKey, byPointer);
    EXPECT_EQ(byPad, byPointer);

    // Of two buttons of one action the topmost is pressed.
    Button& cover = MakeButton("Cover", canvas->gameObject(), {0, 0}, {10, 10});
    cover.action = InputState::kActionLeft;
    cover.onPress.Bind(*recorder, "policy", std::string("cover"));
    // A second key for the same action as the left arrow.
    input.PressKey(Key::A);
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"policy(cover)"}));
}

// A CanvasGroup fades what is below it (nested groups multiply) and, not blocking raycasts,
// takes it out of the pointer's and the focus's reach; the action still presses its button,
// and the arrow keys still run while the run button is only hidden, not covered by a panel.
TEST_F(EventSystemTest, AGroupFadesAndFreesItsButtonFromThePointerButNotFromItsAction) {
    left->action = InputState::kActionLeft;
    CanvasGroup& outer = canvas->gameObject().AddComponent<CanvasGroup>();
    CanvasGroup& inner = left->gameObject().AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    inner.alpha = 0.5f;
    // Returns -1, which no drawn item has as its alpha, when the draw list holds nothing for the
    // button. That tells an item left out from one drawn with alpha 0.
    auto alphaOfLeft = [&] {
        for (const UiDrawItem& item : UiWorld::Of(engine).DrawList())
            if (&item.graphic->gameObject() == &left->gameObject()) return item.alpha;
        return -1.0f;
    };
    // The nested groups multiply: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(alphaOfLeft(), 0.25f);
    inner.alpha = 0;
    EXPECT_EQ(alphaOfLeft(), -1.0f) << "not drawn at all";

    inner.blocksRaycasts = false;
    Click({100, 100});
    EXPECT_TRUE(TakeCalls().empty()) << "the pointer passes through";
    EXPECT_FALSE(UiWorld::Of(engine).FocusRectOf(*left).has_value());
    EXPECT_TRUE(UiWorld::Of(engine).ActionButtonInTheOpen(InputState::kActionLeft));
    // Two users compete for the arrow: the action and moving the focus. While the action's button
    // is in the open, the event system leaves the key to the action.
    EXPECT_FALSE(events->TakesKey(Key::LeftArrow)) << "the arrow runs, it moves no focus";
    input.PressKey(Key::LeftArrow);
    engine.Tick(kFrame);
    input.ReleaseKey(Key::LeftArrow);
    engine.Tick(kFrame);
    EXPECT_EQ(TakeCalls(), (Calls{"OnLeftdown(-1)", "OnUp", "LevelSelect(2)"}));

    // A panel over it: now the button is covered, and the arrows move the focus.
    Button& panel = MakeButton("Panel", canvas->gameObject(), {0, 0}, {640, 360});
    EXPECT_FALSE(UiWorld::Of(engine).ActionButtonInTheOpen(InputState::kActionLeft));
    EXPECT_TRUE(events->TakesKey(Key::LeftArrow));
    // The panel has to go first, since it would catch the click. Disabling the inner group then
    // cancels both its zero alpha and its open raycasts.
    panel.gameObject().SetActive(false);
    inner.SetEnabled(false);
    Click({100, 100});
    EXPECT_EQ(TakeCalls().size(), 3u) << "a disabled group does nothing";
}

TEST_F(EventSystemTest, TheCurrentEventSystemIsTheLiveOneThatBecameLiveFirst) {
    GameObject& other = engine.CreateObject("EventSystem (2)");
    auto& second = other.AddComponent<EventSystem>();
    other.AddComponent<InputModule>();
    EXPECT_EQ(EventSystem::current(), events);
    events->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), &second);
    // Enabling it again puts it behind the one that stayed live, so the second remains current.
    events->SetEnabled(true);
    EXPECT_EQ(EventSystem::current(), &second);
    Click({100, 100});  // only the current one handles input: one press, not two
    EXPECT_EQ(TakeCalls().size(), 3u);
    // Deactivating the object counts like disabling the component: the role passes to the next
    // live one, and to null when none is left.
    other.SetActive(false);
    EXPECT_EQ(EventSystem::current(), events);
    events->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
}

}  // namespace
}  // namespace lh
