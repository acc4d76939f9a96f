// The player's control slots: defaults, rebinding with one action per key, what a slot refuses,
// and what a damaged store falls back to.

#include "flow/ControlBindings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/input/InputState.hpp"

namespace lh {
namespace {

// Slot numbers: action * 4 + (keyboard 1, keyboard 2, gamepad 1, gamepad 2).
constexpr int kLeftKey2 = 1, kRightKey1 = 4, kJumpKey1 = 8, kJumpKey2 = 9, kJumpPad1 = 10,
              kJumpPad2 = 11, kPauseKey1 = 12;

// Slot 9 is 2 * 4 + 1, the jump action's second key, hence "KeyJump2"; slot 15 is 3 * 4 + 3, the
// pause action's second gamepad button.
TEST(ControlBindings, PreferenceNamesSayDeviceActionAndSlot) {
    EXPECT_EQ(ControlBindings::PrefKey(0), "KeyLeft1");
    EXPECT_EQ(ControlBindings::PrefKey(kJumpKey2), "KeyJump2");
    EXPECT_EQ(ControlBindings::PrefKey(kJumpPad1), "PadJump1");
    EXPECT_EQ(ControlBindings::PrefKey(15), "PadPause2");
}

// Bind returns the slots that lost the key to the new one. A key the target slot held before is
// simply replaced and is not reported.
TEST(ControlBindings, BindingAKeyTakesItFromTheActionThatHadIt) {
    ControlBindings b = ControlBindings::Defaults();
    ASSERT_EQ(b.At(kLeftKey2), Key::A);
    // A is the default second key for left, so slot 1 is both the one reported and the one left at
    // Key::None.
    EXPECT_EQ(b.Bind(kJumpKey1, Key::A), std::vector<int>{kLeftKey2});
    EXPECT_EQ(b.At(kJumpKey1), Key::A);
    EXPECT_EQ(b.At(kLeftKey2), Key::None);
    // Within one action too: the key moves to the other slot and leaves the first empty.
    EXPECT_EQ(b.Bind(kJumpKey2, Key::A), std::vector<int>{kJumpKey1});
    EXPECT_EQ(b.At(kJumpKey1), Key::None);
    // Binding a key to the slot that holds it changes nothing.
    EXPECT_TRUE(b.Bind(kJumpKey2, Key::A).empty());
    EXPECT_EQ(b.At(kJumpKey2), Key::A);
}

// Refusal gives a reason or nothing, and Bind applies the same rule by leaving the slot as it was.
// An empty result from Bind is no proof of success: it also comes back when no other slot held the
// key.
TEST(ControlBindings, SlotsRefuseKeysOfTheOtherDeviceAndTheKeysThatMustKeepTheirJob) {
    struct Case {
        int slot;
        Key key;
        bool refused;
    };
    const Case cases[] = {
        {kJumpKey1, Key::W, false},          {kJumpPad2, Key::GamepadB, false},
        {kJumpKey1, Key::GamepadA, true},    {kJumpPad1, Key::W, true},
        {kPauseKey1, Key::Escape, true},     {kJumpKey1, Key::Tab, true},
        {kJumpPad1, Key::GamepadLeftShoulder, true}, {kJumpKey1, Key::None, true},
        {kJumpKey1, Key::F11, true},         {-1, Key::W, true},
        {ControlBindings::kSlotCount, Key::W, true},
    };
    for (const Case& c : cases) {
        ControlBindings b = ControlBindings::Defaults();
        // The table includes slots -1 and kSlotCount, so At, Refusal and Bind all have to accept a
        // slot out of range.
        const Key before = b.At(c.slot);
        // The check runs both ways: a key that should be accepted fails the test if it is refused.
        EXPECT_EQ(ControlBindings::Refusal(c.slot, c.key).has_value(), c.refused)
            << "slot " << c.slot << " key " << KeyName(c.key);
        if (c.refused) {
            EXPECT_TRUE(b.Bind(c.slot, c.key).empty());
            EXPECT_EQ(b.At(c.slot), before);
        }
    }
}

TEST(ControlBindings, SavedSlotsLoadBackAndAnEmptySlotStaysEmpty) {
    MemoryPreferenceStore prefs;
    ControlBindings b = ControlBindings::Defaults();
    b.Bind(kJumpKey1, Key::W);
    b.Bind(kJumpPad1, Key::GamepadB);
    b.Bind(kRightKey1, Key::Space);  // Space leaves jump: jump keeps W and Up
    b.Save(prefs);
    EXPECT_EQ(prefs.GetInt("KeyJump1", 0), static_cast<int>(Key::W));
    // The fallback 0 is also what an absent preference would give, so it is the comparison of
    // every slot below that shows an emptied slot does not return to its default.
    EXPECT_EQ(prefs.GetInt("PadJump2", 0), 0);
    ControlBindings loaded = ControlBindings::Load(prefs);
    for (int slot = 0; slot < ControlBindings::kSlotCount; ++slot)
        EXPECT_EQ(loaded.At(slot), b.At(slot)) << ControlBindings::PrefKey(slot);
}

// Each case spoils only the first jump key, next to a valid W on the first left key. Slot 0 comes
// before slot 8, so when both hold W the earlier slot keeps it and jump falls back to Space.
TEST(ControlBindings, ABadStoredSlotIsNamedAndKeepsItsDefaultWhileTheOthersLoad) {
    struct Case {
        const char* name;
        int value;
        const char* why;
    };
    const Case cases[] = {
        {"a number that is no key", 999, "no key"},
        {"a negative number", -4, "no key"},
        {"a gamepad button in a keyboard slot", static_cast<int>(Key::GamepadA), "keyboard"},
        {"Esc", static_cast<int>(Key::Escape), "Esc"},
        {"a key an earlier slot holds", static_cast<int>(Key::W), "already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferenceStore prefs;
        prefs.SetInt("KeyLeft1", static_cast<int>(Key::W));
        prefs.SetInt("KeyJump1", c.value);
        prefs.SetInt("coins", 70);
        // The capture has to exist before Load, because the complaint is logged while loading.
        LogCapture log;
        ControlBindings b = ControlBindings::Load(prefs);
        EXPECT_TRUE(log.Contains("\"KeyJump1\" holds " + std::to_string(c.value)))
            << testing::PrintToString(log.Lines());
        // The reason is matched by one word, so the wording of the log line may change around it.
        EXPECT_TRUE(log.Contains(c.why)) << testing::PrintToString(log.Lines());
        EXPECT_EQ(b.At(kJumpKey1), Key::Space);
        EXPECT_EQ(b.At(0), Key::W);
        // Loading writes nothing: the bad value and the rest of the store stay as they were.
        EXPECT_EQ(prefs.GetInt("KeyJump1", 0), c.value);
        EXPECT_EQ(prefs.GetInt("coins", 0), 70);
        // KeyJump2 was never stored; filling it with its default in memory must not write it to
        // the store.
        EXPECT_FALSE(prefs.HasKey("KeyJump2"));
    }
}

// A stored choice outranks a default even though both want the same key: Space goes to left, and
// jump's first slot ends up empty instead of sharing it. Jump still works through its second
// default, the up arrow.
TEST(ControlBindings, ADefaultGivesWayToAStoredSlotThatTookItsKey) {
    MemoryPreferenceStore prefs;
    prefs.SetInt("KeyLeft1", static_cast<int>(Key::Space));
    ControlBindings b = ControlBindings::Load(prefs);
    EXPECT_EQ(b.At(0), Key::Space);
    EXPECT_EQ(b.At(kJumpKey1), Key::None);
    EXPECT_EQ(b.At(kJumpKey2), Key::UpArrow);
}

// Rebinding must replace the old key in the input as well: Space no longer jumps and P no longer
// pauses. Escape cannot be put in a slot, yet it pauses beside Q, so a player cannot lose the way
// to the pause menu.
TEST(ControlBindings, TheInputFollowsTheSlotsAndEscAlwaysPauses) {
    InputState input;
    ControlBindings b = ControlBindings::Defaults();
    b.Bind(kJumpKey1, Key::W);
    b.Bind(kPauseKey1, Key::Q);
    b.ApplyTo(input);
    // Presses one key, begins a frame and reads the action, then releases the key and begins
    // another frame, so that no key is still held when the next one is checked.
    auto held = [&](Key k, const char* action) {
        input.PressKey(k);
        input.BeginFrame();
        const bool on = input.GetAction(action);
        input.ReleaseKey(k);
        input.BeginFrame();
        return on;
    };
    EXPECT_TRUE(held(Key::W, InputState::kActionJump));
    EXPECT_FALSE(held(Key::Space, InputState::kActionJump));
    EXPECT_TRUE(held(Key::UpArrow, InputState::kActionJump));
    EXPECT_TRUE(held(Key::Q, InputState::kActionPause));
    EXPECT_FALSE(held(Key::P, InputState::kActionPause));
    EXPECT_TRUE(held(Key::Escape, InputState::kActionPause));
    EXPECT_TRUE(held(Key::GamepadStart, InputState::kActionPause));
}

}  // namespace
}  // namespace lh
