// The on-screen run and jump buttons: shown while touch is the input in use (always on a
// touch-only device), hidden after keyboard or gamepad use, the stored setting overriding; a
// hidden button is out of sight and out of the pointer's reach, and its key still presses it.

#include <gtest/gtest.h>

#include "flow/ControlToggles.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/TouchControls.hpp"
#include "gameplay/ControlSettings.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputModule.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTypes.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {
namespace {

// One step of a 60 Hz clock. Input set on the engine takes effect only when a Tick runs, so the
// helpers and tests below advance by this after each change.
constexpr float kFrame = 1.0f / 60.0f;

// One row of the rule table: the arguments of TouchControls::Shown and the answer expected. The
// ordinals only rank the uses, larger meaning later: 3, 2, 1 reads as gamepad first, then
// keyboard, then touch.
struct RuleCase {
    TouchControlsMode mode;
    bool touchOnly;
    long touch, keyboard, gamepad;  // ordinals of the last use, 0 for never
    bool shown;
};

class TouchControlsRule : public ::testing::TestWithParam<RuleCase> {};

// Shown is static and gets all it needs as arguments, so the rule is checked here without an
// engine, a canvas or any frames.
TEST_P(TouchControlsRule, FollowsTheLastTouchKeyboardOrGamepadUseUnlessTheSettingSays) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(TouchControls::Shown(c.mode, c.touchOnly, c.touch, c.keyboard, c.gamepad), c.shown);
}

using M = TouchControlsMode;
// The first row is the tie: with touch, keyboard and gamepad all at 0, touch is not the latest use
// and the buttons stay hidden. The last row sets the two overrides against each other: Hidden wins
// even on a touch-only device.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchControlsRule,
    ::testing::Values(RuleCase{M::Auto, false, 0, 0, 0, false},  // a desktop before any input
                      RuleCase{M::Auto, false, 1, 0, 0, true},   // touched
                      RuleCase{M::Auto, false, 1, 2, 0, false},  // then a key
                      RuleCase{M::Auto, false, 1, 0, 2, false},  // then the gamepad
                      RuleCase{M::Auto, false, 3, 2, 1, true},   // touched again
                      RuleCase{M::Auto, true, 0, 0, 0, true},    // a touch-only device
                      RuleCase{M::Auto, true, 1, 5, 0, true},    // ... whatever else came
                      RuleCase{M::Shown, false, 0, 4, 3, true},  // the setting overrides
                      RuleCase{M::Hidden, false, 6, 0, 0, false},
                      RuleCase{M::Hidden, true, 1, 0, 0, false}));

// A 1280x720 canvas on a screen of the same size, a jump button at pixels (1000,100) to
// (1200,300) on the "jump" action, and the controls behaviour over it.
class TouchControlsScene : public ::testing::Test {
protected:
    // Only registers types and sizes the screen. Building the scene is left to Build, so a test
    // can first set the touch-only flag or a stored preference and have it in place when the
    // controls start.
    void SetUp() override {
        RegisterUiTypes(engine);
        TouchControls::Register(engine.Registry());
        RenderWorld::Of(engine).SetScreenSize(1280, 720);
    }

    void Build() {
        GameObject& c = engine.CreateObject("GameUI");
        c.AddComponent<Canvas>();
        GameObject& j = engine.CreateObject("Jump", &c);
        auto& rt = j.AddComponent<RectTransform>();
        // With anchors and pivot all at (0,0), anchoredPosition is the button's own corner
        // measured from the canvas corner, so 1000 + 200 and 100 + 200 give the far corner
        // (1200,300). Another pivot would shift the rectangle away from kOnButton.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {1000, 100};
        rt.sizeDelta = {200, 200};
        j.AddComponent<Image>();
        jump = &j.AddComponent<Button>();
        // The action ties the button to the jump key as well as to the pointer; the test of the
        // hidden button depends on it.
        jump->action = InputState::kActionJump;
        controls = &c.AddComponent<TouchControls>();
        controls->controls = {Ref<GameObject>(&j)};
        GameObject& es = engine.CreateObject("EventSystem");
        es.AddComponent<EventSystem>();
        es.AddComponent<InputModule>();
        // The tests read shown() straight after Build, so the controls need this frame to start
        // and settle their first state.
        engine.Tick(kFrame);
    }

    // Looks for a draw item whose graphic sits on the jump object itself, comparing addresses. An
    // item from another object does not count, so an empty result means that the button is not
    // drawn at all.
    bool Drawn() {
        for (const UiDrawItem& item : UiWorld::Of(engine).DrawList())
            if (&item.graphic->gameObject() == &jump->gameObject()) return true;
        return false;
    }
    // A whole touch, with begin and end in separate frames so that each is seen by a Tick. No
    // finger is down on return, so what a test then reads from shown() follows from the last use
    // and not from a held touch.
    void Touch() {
        input.TouchBegin(0, kOnButton);
        engine.Tick(kFrame);
        input.TouchEnd(0, kOnButton);
        engine.Tick(kFrame);
    }
    // A whole key press over two frames. Gamepad buttons are values of Key too, so the same helper
    // stands for keyboard and gamepad use.
    void Tap(Key key) {
        input.PressKey(key);
        engine.Tick(kFrame);
        input.ReleaseKey(key);
        engine.Tick(kFrame);
    }

    // The middle of the button: (1000 + 1200) / 2 and (100 + 300) / 2.
    static constexpr Vector2 kOnButton{1100, 200};
    Engine engine;
    // Bound from engine while the fixture is constructed. Members are initialised in the order
    // they are declared, so engine has to stay above this line.
    InputState& input = InputState::Of(engine);
    Button* jump = nullptr;
    TouchControls* controls = nullptr;
};

// Walks one scene through the inputs in turn. Each step starts from the state the one before left,
// so the order of the blocks matters.
TEST_F(TouchControlsScene, HiddenAfterKeysAndGamepadShownAfterATouchAndNeverMovedByTheMouse) {
    Build();
    EXPECT_FALSE(controls->shown()) << "a desktop shows them only once touch is used";
    EXPECT_FALSE(Drawn());
    EXPECT_EQ(UiWorld::Of(engine).ButtonAt(kOnButton), nullptr) << "out of the pointer's reach";

    Touch();
    EXPECT_TRUE(controls->shown());
    EXPECT_TRUE(Drawn());
    EXPECT_EQ(UiWorld::Of(engine).ButtonAt(kOnButton), jump);

    // The count drops back to 0 on release, as the next test shows, so it tells how many presses
    // are held now. Exactly 1 also means that the finished touch above left none behind.
    input.PointerDown(kOnButton);
    engine.Tick(kFrame);
    EXPECT_EQ(jump->pressCount(), 1) << "shown, the mouse presses it";
    input.PointerUp(kOnButton);
    engine.Tick(kFrame);
    EXPECT_TRUE(controls->shown()) << "the mouse changes nothing";

    Tap(Key::RightArrow);
    EXPECT_FALSE(controls->shown());
    EXPECT_FALSE(Drawn());
    // Brings the buttons back after the arrow key, since the gamepad can only be seen to hide them
    // if they are shown first. The ASSERT guards that starting point.
    Touch();
    ASSERT_TRUE(controls->shown());
    Tap(Key::GamepadA);
    EXPECT_FALSE(controls->shown()) << "the gamepad hides them too";
}

TEST_F(TouchControlsScene, AHiddenButtonIsStillPressedByItsKey) {
    Build();
    ASSERT_FALSE(controls->shown());
    // Space reaches the button through its jump action and not through the pointer, which finds no
    // button there while the controls are hidden.
    input.PressKey(Key::Space);
    engine.Tick(kFrame);
    EXPECT_EQ(jump->pressCount(), 1);
    input.ReleaseKey(Key::Space);
    engine.Tick(kFrame);
    EXPECT_EQ(jump->pressCount(), 0);
}

TEST_F(TouchControlsScene, ATouchOnlyDeviceAlwaysShowsThem) {
    // Set before Build, so the very first state already follows it: no touch has happened yet and
    // the buttons are shown all the same.
    input.SetTouchOnly(true);
    Build();
    EXPECT_TRUE(controls->shown());
    Tap(Key::Space);
    EXPECT_TRUE(controls->shown());
}

TEST_F(TouchControlsScene, TheStoredChoiceOverridesTheInputAndIsKeptAcrossRuns) {
    // The store holds the enum's number. The checks in this file pin Auto to 0, Shown to 1 and
    // Hidden to 2; renumbering the enum would change the meaning of choices players have already
    // saved.
    engine.prefs().SetInt(PrefKeys::kTouchControls, static_cast<int>(TouchControlsMode::Shown));
    Build();
    EXPECT_TRUE(controls->shown()) << "stored: always shown";
    Tap(Key::Space);
    EXPECT_TRUE(controls->shown());

    // Changes the setting while the controls are running. Touch then runs two frames, enough for
    // the controls to follow, and leaves touch as the last use, which under Auto would show them.
    ControlSettings::Of(engine).SetTouchControls(TouchControlsMode::Hidden);
    EXPECT_EQ(engine.prefs().GetInt(PrefKeys::kTouchControls), 2);
    Touch();
    EXPECT_FALSE(controls->shown()) << "never, even after a touch";

    ControlSettings::Of(engine).SetTouchControls(TouchControlsMode::Auto);
    EXPECT_EQ(engine.prefs().GetInt(PrefKeys::kTouchControls), 0);
    Touch();
    EXPECT_TRUE(controls->shown());
}

TEST(ControlSettingsTest, StoredValuesOutOfRangeAreNamedReadAsTheDefaultAndKept) {
    Engine engine;
    // Two bad values and one good one: 7 is beyond the three touch modes, 2 is neither off nor on,
    // and 1 is a valid "on".
    engine.prefs().SetInt(PrefKeys::kTouchControls, 7);
    engine.prefs().SetInt(PrefKeys::kCoyoteTime, 2);
    engine.prefs().SetInt(PrefKeys::kJumpBuffer, 1);
    // Has to exist before the settings are first fetched, or the errors logged while the stored
    // values are read would be missed.
    LogCapture log;
    const ControlSettings& settings = ControlSettings::Of(engine);
    EXPECT_EQ(settings.touchControls(), TouchControlsMode::Auto);
    EXPECT_FALSE(settings.coyoteTime());
    EXPECT_TRUE(settings.jumpBuffer());
    EXPECT_TRUE(log.Contains("\"TouchControls\" holds 7")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("\"CoyoteTime\" holds 2"));
    EXPECT_TRUE(log.Contains("prefs.sqlite3"));
    // Two errors for three stored keys: the valid jump buffer value is not complained about.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(engine.prefs().GetInt(PrefKeys::kTouchControls), 7) << "nothing stored is lost";
    EXPECT_EQ(engine.prefs().GetInt(PrefKeys::kCoyoteTime), 2);
}

TEST(ControlSettingsTest, AssistsForARunAreNotStored) {
    Engine engine;
    ControlSettings& settings = ControlSettings::Of(engine);
    // Switches both assists on in the live settings only. The missing keys below show that the
    // player's own choice is left untouched by such a run.
    settings.UseAssistsForRun(true, true);
    EXPECT_TRUE(settings.coyoteTime());
    EXPECT_TRUE(settings.jumpBuffer());
    EXPECT_FALSE(engine.prefs().HasKey(PrefKeys::kCoyoteTime));
    EXPECT_FALSE(engine.prefs().HasKey(PrefKeys::kJumpBuffer));
    settings.SetJumpBuffer(false);
    EXPECT_EQ(engine.prefs().GetInt(PrefKeys::kJumpBuffer), 0);
}

// The settings panel's toggles: each press steps its setting, stores it and relabels the toggle;
// the labels show the stored settings when the panel opens.
TEST(ControlTogglesTest, EachPressStepsStoresAndRelabelsItsSetting) {
    Engine engine;
    RegisterUiTypes(engine);
    engine.prefs().SetInt(PrefKeys::kJumpBuffer, 1);
    GameObject& panel = engine.CreateObject("Panel");
    Text& touch = engine.CreateObject("Touch", &panel).AddComponent<Text>();
    Text& coyote = engine.CreateObject("Coyote", &panel).AddComponent<Text>();
    Text& buffer = engine.CreateObject("Buffer", &panel).AddComponent<Text>();
    // The panel is off while the component is added and its labels are wired. Switching it on
    // afterwards fills the labels as a real opening does, with all three pointers already set.
    panel.SetActive(false);
    auto& toggles = panel.AddComponent<ControlToggles>();
    toggles.TouchLabel = &touch;
    toggles.CoyoteLabel = &coyote;
    toggles.BufferLabel = &buffer;
    panel.SetActive(true);
    EXPECT_EQ(touch.text, "Touch: Auto");
    EXPECT_EQ(coyote.text, "Coyote: Off");
    EXPECT_EQ(buffer.text, "Buffer: On") << "as stored";

    const PreferenceStore& prefs = engine.prefs();
    // Nothing is stored for touch, so the cycle starts at Auto (0) and goes to 1, to 2 and back to
    // 0. The third press checks the wrap. The list takes its element type from the first entry,
    // which is why only that one spells out std::pair.
    for (auto [label, stored] : {std::pair{"Touch: On", 1}, {"Touch: Off", 2}, {"Touch: Auto", 0}}) {
        toggles.TouchControlsBtn();
        EXPECT_EQ(touch.text, label);
        EXPECT_EQ(prefs.GetInt(PrefKeys::kTouchControls), stored);
    }
    toggles.CoyoteTimeBtn();
    EXPECT_EQ(coyote.text, "Coyote: On");
    EXPECT_EQ(prefs.GetInt(PrefKeys::kCoyoteTime), 1);
    EXPECT_TRUE(ControlSettings::Of(engine).coyoteTime()) << "the running game sees it at once";
    // Stored as 1 at the top, so this press switches off, while the coyote press above started
    // from nothing stored and switched on. Together they cover both directions.
    toggles.JumpBufferBtn();
    EXPECT_EQ(buffer.text, "Buffer: Off");
    EXPECT_EQ(prefs.GetInt(PrefKeys::kJumpBuffer), 0);
}

}  // namespace
}  // namespace lh
