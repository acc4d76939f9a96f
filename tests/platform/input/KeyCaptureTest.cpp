// Waiting for one key (a rebinding screen): the caught key is an answer, not a command.

#include <gtest/gtest.h>

#include "platform/input/InputState.hpp"

namespace lh {
namespace {

// Drives an InputState without an engine. Each helper sends one key event and then begins a frame,
// because the queries answer for the frame that has begun.
struct CaptureFrames {
    InputState input;
    void Press(Key k) {
        input.PressKey(k);
        input.BeginFrame();
    }
    void Release(Key k) {
        input.ReleaseKey(k);
        input.BeginFrame();
    }
};

TEST(KeyCapture, TheCaughtKeyDrivesNoActionUntilReleasedAndIsHandedOverOnce) {
    CaptureFrames f;
    // This taker claims no key, so the `taken` mark checked below has to come from the capture.
    f.input.SetKeyTaker([](Key) { return false; });
    f.input.CaptureNextKey();
    EXPECT_TRUE(f.input.capturingKey());
    f.Press(Key::Space);
    EXPECT_FALSE(f.input.GetAction(InputState::kActionJump));
    ASSERT_FALSE(f.input.FrameEvents().empty());
    EXPECT_TRUE(f.input.FrameEvents().front().captured);
    EXPECT_TRUE(f.input.FrameEvents().front().taken);
    EXPECT_FALSE(f.input.capturingKey());
    // Taking the key also clears it, so the second call finds nothing.
    EXPECT_EQ(f.input.TakeCapturedKey(), Key::Space);
    EXPECT_EQ(f.input.TakeCapturedKey(), std::nullopt);
    f.Release(Key::Space);
    // The next press is an ordinary one again.
    f.Press(Key::Space);
    EXPECT_TRUE(f.input.GetActionDown(InputState::kActionJump));
}

TEST(KeyCapture, ACancelledWaitCatchesNothingAndAKeyHeldBeforeKeepsItsAction) {
    CaptureFrames f;
    // The key goes down before the wait begins, so it is not a new press: it is not caught and its
    // action stays held.
    f.Press(Key::RightArrow);
    f.input.CaptureNextKey();
    f.input.BeginFrame();
    EXPECT_TRUE(f.input.GetAction(InputState::kActionRight));
    f.input.CancelKeyCapture();
    // Once cancelled, the wait no longer catches a press, so Space makes the player jump as usual.
    f.Press(Key::Space);
    EXPECT_EQ(f.input.TakeCapturedKey(), std::nullopt);
    EXPECT_TRUE(f.input.GetAction(InputState::kActionJump));
}

TEST(KeyCapture, SetActionKeysReplacesTheDefaultsOfThatActionOnly) {
    CaptureFrames f;
    // The new list replaces the old one instead of adding to it, so Space stops working for this
    // action while LeftArrow still drives its own.
    f.input.SetActionKeys(InputState::kActionJump, {Key::W});
    f.Press(Key::Space);
    EXPECT_FALSE(f.input.GetAction(InputState::kActionJump));
    f.Press(Key::W);
    EXPECT_TRUE(f.input.GetAction(InputState::kActionJump));
    f.Press(Key::LeftArrow);
    EXPECT_TRUE(f.input.GetAction(InputState::kActionLeft));
    // Losing its key releases a held action at the next frame.
    f.input.SetActionKeys(InputState::kActionJump, {});
    // W is still down here; the action ends because no key is bound to it any more.
    f.input.BeginFrame();
    EXPECT_FALSE(f.input.GetAction(InputState::kActionJump));
    EXPECT_TRUE(f.input.GetActionUp(InputState::kActionJump));
}

}  // namespace
}  // namespace lh
