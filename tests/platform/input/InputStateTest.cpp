#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputTypes.hpp"
#include "platform/input/KeyBindings.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// What the system's code saw of one key in each frame, read from its Update and FixedUpdate.
struct Seen {
    bool down, held, up;
    bool operator==(const Seen&) const = default;
};

class KeyProbe : public Behaviour {
public:
    Key key = Key::Space;
    std::vector<Seen> updates;
    int fixedDowns = 0;
    void Update() override {
        updates.push_back({Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)});
    }
    void FixedUpdate() override { fixedDowns += Input::GetKeyDown(key) ? 1 : 0; }
};

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    InputState& input = InputState::Of(engine);
};

TEST_F(InputTest, KeyDownHoldsOnlyForTheFrameInWhichTheKeyWentDown) {
    auto& probe = engine.CreateObject("Probe").AddComponent<KeyProbe>();
    engine.Tick(kFrame);  // Start runs; nothing pressed yet
    input.PressKey(Key::Space);
    engine.Tick(kFrame);         // went down
    input.PressKey(Key::Space);  // auto-repeat of the held key
    engine.Tick(kFrame);         // held
    input.ReleaseKey(Key::Space);
    engine.Tick(kFrame);  // went up
    engine.Tick(kFrame);  // nothing
    input.PressKey(Key::Space);
    input.ReleaseKey(Key::Space);
    engine.Tick(kFrame);  // a tap within one frame: down and up, not held
    std::vector<Seen> expected = {{false, false, false}, {true, true, false},
                                  {false, true, false},  {false, false, true},
                                  {false, false, false}, {true, false, true}};
    EXPECT_EQ(probe.updates, expected);
}

TEST_F(InputTest, KeyDownIsSeenByEveryFixedStepOfItsFrameAndNoOther) {
    auto& probe = engine.CreateObject("Probe").AddComponent<KeyProbe>();
    engine.Tick(kFrame);
    input.PressKey(Key::Space);
    engine.Tick(0.04f);  // two physics steps of 0.02 s in this frame
    engine.Tick(0.04f);
    EXPECT_EQ(probe.fixedDowns, 2);
}

TEST_F(InputTest, TouchCountFollowsFingersAndMultiTouchOffKeepsOnlyTheFirst) {
    engine.Tick(kFrame);
    for (int f = 0; f < 3; ++f) input.TouchBegin(f, {10.0f * f, 10});
    engine.Tick(kFrame);
    EXPECT_EQ(Input::touchCount(), 3);
    input.TouchEnd(1, {10, 10});
    engine.Tick(kFrame);
    EXPECT_EQ(Input::touchCount(), 2);
    input.TouchEnd(0, {});
    input.TouchEnd(2, {});
    engine.Tick(kFrame);
    EXPECT_EQ(Input::touchCount(), 0);

    Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(Input::multiTouchEnabled());
    for (int f = 0; f < 3; ++f) input.TouchBegin(f, {});
    engine.Tick(kFrame);
    EXPECT_EQ(Input::touchCount(), 1);
    LogCapture log;
    for (int f = 0; f < 3; ++f) input.TouchEnd(f, {});  // the refused fingers lift silently
    engine.Tick(kFrame);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// The touch controls ask which device came last: presses count, releases and direct action
// presses (replays, other sources) do not, nor does a key held down again by auto-repeat.
TEST_F(InputTest, EachDeviceKnowsWhenItWasLastPressed) {
    EXPECT_EQ(input.lastDevice(), InputDevice::None);
    input.TouchBegin(0, {10, 10});
    input.PressKey(Key::Space);
    input.PressKey(Key::Space);
    input.PointerDown({10, 10});
    input.PressKey(Key::GamepadStickLeft);
    engine.Tick(kFrame);
    EXPECT_EQ(input.lastUse(InputDevice::Touch), 1);
    EXPECT_EQ(input.lastUse(InputDevice::Keyboard), 2);
    EXPECT_EQ(input.lastUse(InputDevice::Mouse), 3);
    EXPECT_EQ(input.lastUse(InputDevice::Gamepad), 4);
    EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);
    input.TouchEnd(0, {10, 10});
    input.ReleaseKey(Key::Space);
    input.ActionPress(InputState::kActionJump);
    engine.Tick(kFrame);
    EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);
    EXPECT_EQ(input.lastUse(InputDevice::Keyboard), 2);
    EXPECT_FALSE(input.touchOnly()) << "a desktop";
}

TEST_F(InputTest, MalformedPointerStreamsAreRefusedWithAMessage) {
    engine.Tick(kFrame);
    LogCapture log;
    input.PointerDown({1, 1}, 3);  // a touch id used for a mouse
    input.TouchEnd(7, {});         // never went down
    input.TouchBegin(0, {});
    input.TouchBegin(0, {});  // down twice
    engine.Tick(kFrame);
    EXPECT_TRUE(log.Contains("pointer id 3 is a touch id"));
    EXPECT_TRUE(log.Contains("finger 7 lifted without touching down"));
    EXPECT_TRUE(log.Contains("finger 0 touched down twice"));
    EXPECT_EQ(Input::touchCount(), 1);
    ASSERT_EQ(input.FrameEvents().size(), 1u);
    EXPECT_EQ(input.FrameEvents()[0].type, InputEvent::Type::PointerDown);
}

TEST_F(InputTest, AnActionIsHeldWhileAnyOfItsSourcesHoldsIt) {
    engine.Tick(kFrame);
    input.PressKey(Key::LeftArrow);
    input.PressKey(Key::A);  // second key of the same action: no second down
    engine.Tick(kFrame);
    EXPECT_TRUE(Input::GetActionDown(InputState::kActionLeft));
    EXPECT_TRUE(Input::GetAction(InputState::kActionLeft));
    input.ReleaseKey(Key::LeftArrow);
    input.ActionPress(InputState::kActionLeft);  // a gamepad joins in
    engine.Tick(kFrame);
    EXPECT_FALSE(Input::GetActionDown(InputState::kActionLeft));
    EXPECT_FALSE(Input::GetActionUp(InputState::kActionLeft));
    input.ReleaseKey(Key::A);
    engine.Tick(kFrame);
    EXPECT_TRUE(Input::GetAction(InputState::kActionLeft));
    input.ActionRelease(InputState::kActionLeft);
    engine.Tick(kFrame);
    EXPECT_TRUE(Input::GetActionUp(InputState::kActionLeft));
    EXPECT_FALSE(Input::GetAction(InputState::kActionLeft));

    // Events of a frame come in the order they happened, the action right after its key.
    input.PressKey(Key::Space);
    input.PointerDown({5, 6});
    engine.Tick(kFrame);
    const auto& events = input.FrameEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(events[1].type, InputEvent::Type::ActionDown);
    EXPECT_EQ(events[1].action, InputState::kActionJump);
    EXPECT_EQ(events[2].type, InputEvent::Type::PointerDown);
    EXPECT_EQ(events[2].position, (Vector2{5, 6}));
}

TEST_F(InputTest, SceneKeyBindingsDriveActionsOnlyWhileLive) {
    RegisterInputTypes(engine);
    std::string error = SceneLoader::Of(engine).BuildObjects(
        nlohmann::json::parse(R"([{"name": "Menu", "components": [{"type": "KeyBindings",
            "fields": {"bindings": [{"key": "Return", "action": "play"}]}}]}])"),
        "menu");
    ASSERT_EQ(error, "");
    engine.Tick(kFrame);
    input.PressKey(Key::Return);
    engine.Tick(kFrame);
    EXPECT_TRUE(Input::GetActionDown("play"));
    // Leaving the menu takes the binding away; the held key no longer holds the action.
    engine.Find("Menu")->SetActive(false);
    engine.Tick(kFrame);
    EXPECT_TRUE(Input::GetActionUp("play"));
    EXPECT_TRUE(Input::GetKey(Key::Return));
    EXPECT_FALSE(Input::GetAction("play"));

    error = SceneLoader::Of(engine).BuildObjects(
        nlohmann::json::parse(R"([{"name": "Bad", "components": [{"type": "KeyBindings",
            "fields": {"bindings": [{"key": "Enter", "action": "play"}]}}]}])"),
        "bad");
    EXPECT_NE(error.find("unknown key \"Enter\""), std::string::npos) << error;
}

TEST(KeyNames, EveryKeyHasAUniqueNameThatReadsBack) {
    std::set<std::string_view> names;
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        Key key = static_cast<Key>(i);
        std::string_view name = KeyName(key);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(KeyFromName(name), key) << name;
    }
    EXPECT_EQ(KeyName(Key::Space), "Space");
    EXPECT_EQ(KeyName(Key::F12), "F12");
    EXPECT_FALSE(KeyFromName("space").has_value());
}

}  // namespace
}  // namespace lh
