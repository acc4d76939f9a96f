/*
 * Checks how Tab, the arrows and Return move and use the button focus, and which keys are left to
 * drive their bound actions. The tests put keys into InputState, run frames and then read the
 * focus and the calls logged by the bindings. In the grid tests both creation order and position
 * matter: the first sets where Tab goes, the second where the arrows go. A key taken by the focus
 * must not also drive its action, and the last test checks that rule on InputState alone, with a
 * taker function of its own.
 */
#include <functional>
#include <map>

#include "platform/ui_nav/NavFixture.hpp"

namespace lh {
namespace {

// Adds nothing to the fixture: these tests need a canvas that starts without the grid's buttons.
class FocusKeys : public NavFixture {};

// Two rows of three buttons and a wide one under them (pixels, origin bottom-left):
//   A (100,500)  B (300,500)  C (500,500)
//   D (100,300)  E (300,300)  F (500,300)
//   G (100,100) .. (620,160)                               P (1000,200)
class FocusGrid : public NavFixture {
protected:
    // Borrowed pointers: the engine owns the buttons, so an entry must not be used once its object
    // has been destroyed.
    std::map<std::string, Button*> buttons;

    void SetUp() override {
        NavFixture::SetUp();
        const std::pair<const char*, Vector2> cells[] = {
            {"A", {100, 500}}, {"B", {300, 500}}, {"C", {500, 500}},
            {"D", {100, 300}}, {"E", {300, 300}}, {"F", {500, 300}},
        };
        // The buttons are made in the order Tab is expected to visit them, so reordering this list
        // or the two lines below changes the Tab test.
        for (auto& [name, at] : cells) buttons[name] = &MakeButton(name, *canvasObject, at);
        buttons["G"] = &MakeButton("G", *canvasObject, {100, 100}, {520, 60});
        buttons["P"] = &MakeButton("P", *canvasObject, {1000, 200});
        Tick();
    }
    // at() throws on an unknown name, where operator[] would add a null button and dereference it.
    Button& B(const std::string& name) { return *buttons.at(name); }
};

TEST_F(FocusGrid, TabCyclesInHierarchyOrderAndShiftTabGoesBack) {
    EXPECT_EQ(Focus(), "") << "the focus starts empty";
    std::string seen;
    // Eight taps for eight buttons: the first one shows the focus on A and the last one reaches P.
    for (int i = 0; i < 8; ++i) {
        Tap(Key::Tab);
        seen += Focus();
    }
    EXPECT_EQ(seen, "ABCDEFGP");
    ShiftTab();
    EXPECT_EQ(Focus(), "G");
    // From G the first Tab goes to P, and the second one wraps to A.
    Tap(Key::Tab);
    Tap(Key::Tab);
    EXPECT_EQ(Focus(), "A") << "Tab wraps round";
    ShiftTab();
    EXPECT_EQ(Focus(), "P") << "and Shift+Tab wraps back";

    events->SetFocus(nullptr);
    ShiftTab();
    EXPECT_EQ(Focus(), "P") << "the first Shift+Tab shows the focus on the last button";
    EXPECT_EQ(TakeCalls(), Calls{}) << "moving the focus presses nothing";
}

TEST_F(FocusGrid, ArrowsGoToTheNearestButtonThatWay) {
    struct Case {
        const char* from;
        Key key;
        const char* to;
    };
    // Distances are easiest to follow between centres, which for the default size is the corner
    // plus (60, 30). C at (560, 530) to P at (1060, 230) is 500 right and 300 down, so P counts as
    // "right". G is 520 wide, which puts its middle at x 360, the same as E's. From P, G's centre
    // is 700 left and only 100 down, so it does not count as "down".
    const Case cases[] = {
        {"A", Key::RightArrow, "B"}, {"B", Key::RightArrow, "C"},
        {"C", Key::RightArrow, "P"},  // off the row, but more that way than to the side
        {"A", Key::DownArrow, "D"},  {"E", Key::UpArrow, "B"},
        {"F", Key::LeftArrow, "E"},  {"D", Key::RightArrow, "E"},
        {"C", Key::DownArrow, "F"},  // straight below beats the nearer-looking diagonal
        {"A", Key::UpArrow, "A"},    // nothing above: the focus stays
        {"D", Key::DownArrow, "G"},  {"F", Key::DownArrow, "G"},
        {"G", Key::UpArrow, "E"},    // the wide button goes up to the one over its middle
        {"G", Key::LeftArrow, "G"},  // D lies above G's left end, not left of G
        {"G", Key::RightArrow, "P"}, {"F", Key::RightArrow, "P"},
        {"P", Key::LeftArrow, "F"},  // far up-left, but further left than up
        {"P", Key::DownArrow, "P"},  // G is more to the side than below: not "down"
    };
    for (const Case& c : cases) {
        // Setting the focus by hand keeps the cases independent of each other. Where `to` equals
        // `from`, the key must leave the focus alone.
        events->SetFocus(&B(c.from));
        Tap(c.key);
        EXPECT_EQ(Focus(), c.to) << c.from << " " << KeyName(c.key);
    }
    // Without a focus the arrow's direction does not matter yet; the press just shows the focus on
    // the first button.
    events->SetFocus(nullptr);
    Tap(Key::DownArrow);
    EXPECT_EQ(Focus(), "A") << "the first arrow shows the focus where Tab starts";
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(FocusGrid, ButtonsAPointerCannotPressAreSkippedAndLoseTheFocus) {
    // Shared by the lambdas below, which capture it by reference: `cover` stores the new box here
    // and `uncover` destroys it and clears the pointer, so it can be called with nothing to
    // remove.
    GameObject* blocker = nullptr;
    auto cover = [&](GameObject& parent, Vector2 at, Vector2 size) {
        blocker = &MakeBox("Blocker", parent, at, size);
    };
    auto uncover = [&] {
        if (blocker) engine.Destroy(*blocker);
        blocker = nullptr;
    };
    GameObject& b = B("B").gameObject();
    GameObject* holder = nullptr;
    // `reachable` tells whether B should still take the focus while `hide` is in effect; `show`
    // has to undo `hide` fully, since the next case uses the same B.
    struct Case {
        const char* what;
        std::function<void()> hide, show;
        bool reachable;
    };
    const Case cases[] = {
        {"object inactive", [&] { b.SetActive(false); }, [&] { b.SetActive(true); }, false},
        {"button disabled", [&] { B("B").SetEnabled(false); }, [&] { B("B").SetEnabled(true); },
         false},
        {"not interactable", [&] { B("B").interactable = false; },
         [&] { B("B").interactable = true; }, false},
        {"covered by a later element",
         [&] {
             // B spans 300..420 by 500..560, and this box spans 280..440 by 480..580, so no part
             // of B is left open. It is created after B under the same canvas and therefore lies
             // on top.
             cover(*canvasObject, {280, 480}, {160, 100});
         },
         uncover, false},
        {"covered by a higher canvas",
         [&] {
             // Sorting order 5 puts this canvas above the fixture's, which has 0.
             holder = &MakeCanvas("Popup", 5);
             cover(*holder, {280, 480}, {160, 100});
         },
         [&] {
             // The blocker is a child of this canvas and goes with it, so the pointer is just
             // cleared; calling `uncover` as well would destroy the box twice.
             engine.Destroy(*holder);
             blocker = nullptr;
         },
         false},
        {"off the screen",
         [&] {
             // The screen is 1280 wide, so a button starting at x 1400 lies wholly past its right
             // edge.
             b.GetComponent<RectTransform>()->anchoredPosition = {1400, 500};
         },
         [&] {
             b.GetComponent<RectTransform>()->anchoredPosition = {300, 500};
         },
         false},
        {"a badge over its middle only",
         [&] {
             // The badge spans 340..380 by 515..545. It hides B's centre at (360, 530) but leaves
             // the border open, so testing the centre alone would wrongly rule B out.
             cover(*canvasObject, {340, 515}, {40, 30});
         },
         uncover, true},
        {"an image that lets the pointer through",
         [&] {
             cover(*canvasObject, {280, 480}, {160, 100});
             // The box still covers B to the eye, but the pointer passes through it, and that is
             // what decides.
             blocker->GetComponent<Image>()->raycastTarget = false;
         },
         uncover, true},
    };
    for (const Case& c : cases) {
        events->SetFocus(&B("B"));
        // B has the focus when it is hidden, so the frame that follows must drop the focus if B
        // can no longer be reached.
        c.hide();
        Tick();
        EXPECT_EQ(Focus(), c.reachable ? "B" : "") << c.what << ": the focus drops";
        // A is the button before B in Tab order and also its left neighbour in the row, so with B
        // out of reach both Tab and the right arrow land on C.
        events->SetFocus(&B("A"));
        Tap(Key::Tab);
        EXPECT_EQ(Focus(), c.reachable ? "B" : "C") << c.what << ": Tab skips it";
        events->SetFocus(&B("A"));
        Tap(Key::RightArrow);
        EXPECT_EQ(Focus(), c.reachable ? "B" : "C") << c.what << ": arrows skip it";
        c.show();
        Tick();
        // Starting from A again checks that B is back in the Tab order, wherever the focus was
        // left.
        events->SetFocus(&B("A"));
        Tap(Key::Tab);
        EXPECT_EQ(Focus(), "B") << c.what << ": back once shown";
    }
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(FocusGrid, ReturnPressesTheFocusedButtonInsteadOfItsBoundAction) {
    // As in a menu: Return drives "jump", the action of the Play button.
    Button& play = MakeButton("Play", *canvasObject, {900, 300});
    play.action = InputState::kActionJump;
    input.BindKey(Key::Return, InputState::kActionJump);
    Tick();
    Tap(Key::Return);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Play", "up:Play", "click:Play"}))
        << "with no focus Return does what it did";

    // Two Tabs lead to A and then B; Play was made after the grid and comes last.
    Tap(Key::Tab);
    Tap(Key::Tab);
    ASSERT_EQ(Focus(), "B");
    // The key is held here instead of tapped, so that the state between press and release can be
    // checked.
    input.PressKey(Key::Return);
    Tick();
    EXPECT_EQ(TakeCalls(), (Calls{"down:B"}));
    EXPECT_EQ(B("B").pressCount(), 1);
    // The focus took Return, so the jump action bound to it has to stay off while the key is down.
    EXPECT_FALSE(input.GetAction(InputState::kActionJump));
    input.ReleaseKey(Key::Return);
    Tick();
    EXPECT_EQ(TakeCalls(), (Calls{"up:B", "click:B"}));

    // Space is not a focus key: it keeps jumping while the focus shows.
    Tap(Key::Space);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Play", "up:Play", "click:Play"}));
    EXPECT_EQ(Focus(), "B");
}

TEST_F(FocusGrid, AFocusedButtonThatGoesAwayDropsTheFocusAndReturnActsAsBefore) {
    Button& play = MakeButton("Play", *canvasObject, {900, 300});
    play.action = InputState::kActionJump;
    input.BindKey(Key::Return, InputState::kActionJump);
    Tick();
    events->SetFocus(&B("E"));
    engine.Destroy(B("E").gameObject());
    Tick();
    // Read after a frame, the focus must be null and not a pointer to the destroyed button.
    // Focus() would dereference such a pointer, so the raw value is compared.
    EXPECT_EQ(events->focused(), nullptr);
    Tap(Key::Return);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Play", "up:Play", "click:Play"}));

    // A focused button that a click of its own hides loses the focus in that same frame.
    B("F").onClick.Bind(*log, "Hide", std::string("F"));
    events->SetFocus(&B("F"));
    Tap(Key::Return);
    EXPECT_EQ(TakeCalls(), (Calls{"down:F", "up:F", "click:F"}));
    // No extra frame is run: the click comes with the release, in the last Tick of Tap, and the
    // focus must be gone by the end of it.
    EXPECT_EQ(Focus(), "");
}

TEST_F(FocusKeys, RunButtonsKeepTheArrowsUntilAPanelCoversThem) {
    // The level: run buttons on the arrows' actions and a pause button.
    Button& left = MakeButton("Left", *canvasObject, {20, 20});
    left.action = InputState::kActionLeft;
    Button& right = MakeButton("Right", *canvasObject, {160, 20});
    right.action = InputState::kActionRight;
    MakeButton("Pause", *canvasObject, {1100, 620});
    Tick();
    Tap(Key::LeftArrow);
    // No button is on this key's action, and still it must not bring up the focus while run
    // buttons can be pressed.
    Tap(Key::DownArrow);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Left", "up:Left", "click:Left"}));
    EXPECT_EQ(Focus(), "") << "arrows run; they do not show the focus";

    // Left, Right and Pause, in the order they were made.
    Tap(Key::Tab);
    Tap(Key::Tab);
    Tap(Key::Tab);
    ASSERT_EQ(Focus(), "Pause") << "Tab still reaches every button";
    // Even with a focus showing, the arrow goes to the run button and does not move the focus.
    Tap(Key::RightArrow);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Right", "up:Right", "click:Right"}));
    EXPECT_EQ(Focus(), "Pause");

    // The win panel: a full-screen shade over the level with two buttons of its own.
    GameObject& panel = MakeCanvas("WinPanel", 10);
    // The shade has to be made before the two buttons, so that they lie over it and stay
    // reachable. Its canvas, at order 10, covers all the buttons of the level.
    MakeBox("Shade", panel, {0, 0}, {1280, 720});
    MakeButton("Retry", panel, {400, 300});
    MakeButton("Next", panel, {700, 300});
    Tick();
    EXPECT_EQ(Focus(), "") << "the pause button under the shade lost the focus";
    // The covered run buttons no longer claim the arrows, so this first press shows the focus on
    // the panel's first button.
    Tap(Key::RightArrow);
    EXPECT_EQ(Focus(), "Retry");
    Tap(Key::RightArrow);
    EXPECT_EQ(Focus(), "Next");
    // Held for a frame so that the action can be checked while the key is down; a tap would have
    // released it already.
    input.PressKey(Key::LeftArrow);
    Tick();
    EXPECT_FALSE(input.GetAction(InputState::kActionLeft)) << "the focus took the arrow";
    input.ReleaseKey(Key::LeftArrow);
    Tick();
    EXPECT_EQ(Focus(), "Retry");
    EXPECT_EQ(TakeCalls(), Calls{}) << "the covered run buttons are not pressed";
    Tap(Key::Return);
    EXPECT_EQ(TakeCalls(), (Calls{"down:Retry", "up:Retry", "click:Retry"}));
}

TEST_F(FocusKeys, WithNoButtonToFocusOrNoInputTheKeysAreNotTaken) {
    // The canvas has no buttons yet, so there is nothing that Tab or an arrow could focus.
    Tick();
    input.PressKey(Key::Tab);
    input.PressKey(Key::LeftArrow);
    Tick();
    for (const InputEvent& e : input.FrameEvents()) {
        if (e.type == InputEvent::Type::KeyDown) {
            EXPECT_FALSE(e.taken) << KeyName(e.key);
        }
    }
    // Since it was not taken, the arrow goes on to its action as usual.
    EXPECT_TRUE(input.GetAction(InputState::kActionLeft));
    input.ReleaseKey(Key::Tab);
    input.ReleaseKey(Key::LeftArrow);

    MakeButton("Only", *canvasObject, {100, 100});
    Tick();
    // Only the input module is switched off here, and the event system stays on. Further down the
    // event system itself is disabled, which also drops a focus it already holds.
    events->GetComponent<InputModule>()->SetEnabled(false);
    Tick();
    Tap(Key::Tab);
    EXPECT_EQ(Focus(), "") << "the event system's module is off";
    events->GetComponent<InputModule>()->SetEnabled(true);
    Tap(Key::Tab);
    EXPECT_EQ(Focus(), "Only");
    events->SetEnabled(false);
    Tick();
    EXPECT_EQ(Focus(), "") << "an event system that stops holds no focus";
}

TEST(KeyTaker, ATakenKeyDrivesNoActionUntilReleasedAndOtherKeysStillDo) {
    Engine engine;
    InputState& input = InputState::Of(engine);
    bool take = true;
    std::vector<Key> asked;
    // The taker is asked with the pressed key and returns true to keep that key from its action.
    // It reads `take` by reference, so the test can change the answer between presses.
    input.SetKeyTaker([&](Key k) {
        asked.push_back(k);
        return take && k == Key::Return;
    });
    input.BindKey(Key::Return, InputState::kActionJump);
    input.PressKey(Key::Return);
    engine.Tick(1.0f / 60);
    // An untaken Return would add an action event, as it is bound to jump.
    ASSERT_EQ(input.FrameEvents().size(), 1u) << "a key event and no action event";
    EXPECT_TRUE(input.FrameEvents()[0].taken);
    // Taking a key cuts it off from its action only; reading the key itself still works.
    EXPECT_TRUE(input.GetKeyDown(Key::Return));
    EXPECT_FALSE(input.GetAction(InputState::kActionJump));

    take = false;  // the taker changing its mind does not free a key it took
    input.PressKey(Key::Space);
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(input.GetActionDown(InputState::kActionJump)) << "Space still jumps";
    input.ReleaseKey(Key::Space);
    // Return goes up while `take` is false, yet its release must still be marked as taken, because
    // that was settled at the press.
    input.ReleaseKey(Key::Return);
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(input.GetAction(InputState::kActionJump));
    bool returnUpTaken = false;
    for (const InputEvent& e : input.FrameEvents())
        if (e.type == InputEvent::Type::KeyUp && e.key == Key::Return) returnUpTaken = e.taken;
    EXPECT_TRUE(returnUpTaken);
    // One entry for each press: neither the frames in which Return was held nor the releases asked
    // again.
    EXPECT_EQ(asked, (std::vector<Key>{Key::Return, Key::Space})) << "asked on presses only";

    // A new press is a new question, and with `take` still false Return now drives jump.
    input.PressKey(Key::Return);
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(input.GetActionDown(InputState::kActionJump)) << "not taken this time";
}

}  // namespace
}  // namespace lh
