/*
 * Feeds hand-made SDL events through the desktop input pump, gamepads and overlay layer, and
 * checks which button has the focus and which bindings were called. Feed passes its events to the
 * pump, runs one frame and returns the calls logged; Pad builds a full button press out of two
 * Feeds. The tests follow one press to its possible takers: a modal overlay, then the focused
 * button, then the action bound to the key or pad button. The last test draws a frame offscreen
 * and reads pixels to find the focus ring.
 */
#include <SDL2/SDL.h>

#include "platform/desktop/DesktopTestSupport.hpp"
#include "platform/desktop/Gamepads.hpp"
#include "platform/desktop/InputPump.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/desktop/UiDrawer.hpp"
#include "platform/ui_nav/NavFixture.hpp"

namespace lh::desktop {
namespace {

constexpr SDL_JoystickID kPad = 3, kOtherPad = 4;

// Fields not set here stay zero, among them the repeat flag, so the event reads as a fresh press
// and not as auto-repeat.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}
// The pad is just an id in the event; two ids are enough to play two pads.
SDL_Event PadButton(Uint32 type, Uint8 button, SDL_JoystickID pad = kPad) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}
SDL_Event PadAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// The fixture's screen with A (100,500), B (300,500), D (100,300) and a Play button on the
// "jump" action at (900,300), fed through the desktop pump and pads.
class DesktopFocus : public NavFixture {
protected:
    // The order of these members matters: pads takes the address of overlays, and pump takes the
    // addresses of both, so each is built after what it points to and destroyed before it.
    OverlayLayer overlays;
    Gamepads pads{input, &overlays};
    InputPump pump{input, &pads, &overlays, {}};

    void SetUp() override {
        NavFixture::SetUp();
        pump.SetSizes({1280, 720}, {1280, 720});
        MakeButton("A", *canvasObject, {100, 500});
        MakeButton("B", *canvasObject, {300, 500});
        MakeButton("D", *canvasObject, {100, 300});
        // Made last, so it is also the last button in Tab order.
        MakeButton("Play", *canvasObject, {900, 300}).action = InputState::kActionJump;
        Tick();
    }

    // All the events land in one frame, since the single Tick comes after the loop. Taking the
    // calls empties the log, so the next Feed reports only what is new.
    Calls Feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) pump.Handle(e);
        Tick();
        return TakeCalls();
    }
    // Press and release fall in separate frames, and their calls are joined in that order, for
    // example "down:Play" and then "up:Play", "click:Play".
    Calls Pad(Uint8 button, SDL_JoystickID pad = kPad) {
        Calls down = Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, button, pad)});
        Calls up = Feed({PadButton(SDL_CONTROLLERBUTTONUP, button, pad)});
        down.insert(down.end(), up.begin(), up.end());
        return down;
    }
};

TEST_F(DesktopFocus, AGamepadMovesAndPressesTheFocusAndJumpsWithoutIt) {
    // The focus starts empty, so the first shoulder press shows it on the first button and presses
    // nothing.
    EXPECT_EQ(Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), Calls{});
    EXPECT_EQ(Focus(), "A");
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Focus(), "B");
    // Positive Y is down in SDL. From B, D lies 200 to the side and 200 below, while Play lies 600
    // to the side and 200 below, so D is chosen.
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, Gamepads::kStickPress + 1)});  // stick down
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, Gamepads::kStickPress + 900)});
    EXPECT_EQ(Focus(), "D") << "one move per push, however often the stick reports";
    // Centring the stick ends the push, so that the next one past the threshold counts as new.
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -Gamepads::kStickPress - 1)});  // up
    EXPECT_EQ(Focus(), "A");
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)});

    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}),
              (Calls{"down:A"}));
    EXPECT_FALSE(input.GetAction(InputState::kActionJump)) << "A presses instead of jumping";
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}),
              (Calls{"up:A", "click:A"}));
    EXPECT_EQ(Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER),
                    KeyEvent(SDL_KEYUP, SDL_SCANCODE_KP_ENTER)}),
              (Calls{"down:A", "up:A", "click:A"}))
        << "keypad Enter presses too";

    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Focus(), "") << "B lets go of the focus";
    // With no focus the pad's A button drives the jump action again, and Play is the button on
    // that action.
    EXPECT_EQ(Pad(SDL_CONTROLLER_BUTTON_A), (Calls{"down:Play", "up:Play", "click:Play"}));
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(Focus(), "Play") << "the left shoulder starts from the last button";
}

TEST_F(DesktopFocus, TwoPadsHoldingOneButtonLetGoWhenTheLastOneDoes) {
    // Nothing is focused here, so both pads drive jump. The second press finds the action already
    // held and adds no second "down:Play".
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                    PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, kOtherPad)}),
              (Calls{"down:Play"}));
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}), Calls{});
    EXPECT_TRUE(input.GetAction(InputState::kActionJump));
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A, kOtherPad)}),
              (Calls{"up:Play", "click:Play"}));
}

TEST_F(DesktopFocus, AModalOverlayTakesReturnBeforeTheFocus) {
    Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB), KeyEvent(SDL_KEYUP, SDL_SCANCODE_TAB)});
    ASSERT_EQ(Focus(), "A");
    sdk::sim::FullScreenAdRequest ad;
    ad.format = sdk::sim::SimFormat::Interstitial;
    ad.showDuration = 5;
    overlays.PresentFullScreen(ad, [](sdk::sim::FullScreenOutcome) {});
    overlays.Update(0, {1280, 720});
    // Makes sure the overlay is really up; otherwise the empty call lists below would prove
    // nothing.
    ASSERT_NE(overlays.modal(), OverlayLayer::ModalKind::None);
    EXPECT_EQ(Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
                    PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}),
              Calls{});
    // The releases must be swallowed too, or the button would get an "up" without its "down".
    EXPECT_EQ(Feed({KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN),
                    PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}),
              Calls{});
}

TEST_F(DesktopFocus, TheRingIsDrawnRoundTheFocusedButtonOnly) {
    OffscreenFrame frame{1280, 720};
    // A pixel in the bright band left of A (A spans x 100..220, y 500..560; top-left rows).
    const int x = 100 - static_cast<int>(UiDrawer::kFocusRingGap + UiDrawer::kFocusRingWidth / 2);
    // UI coordinates count up from the bottom and pixel rows count down from the top, so A's
    // middle height of 530 is row 720 - 1 - 530 = 189.
    const int y = 720 - 1 - 530;
    frame.Draw(engine);
    Uint32 before = frame.At(x, y);
    EXPECT_FALSE(frame.drawer->ui().focusRing());

    Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB), KeyEvent(SDL_KEYUP, SDL_SCANCODE_TAB)});
    frame.Draw(engine);
    ASSERT_TRUE(frame.drawer->ui().focusRing());
    // The ring is stored as the button's own rect; the gap and the width are added outside it when
    // drawing.
    EXPECT_EQ(*frame.drawer->ui().focusRing(), (Rect{100, 500, 120, 60}));
    Uint32 ring = frame.At(x, y);
    EXPECT_NE(ring, before);
    // Red, green and blue sit in bits 16-23, 8-15 and 0-7. Limits are used instead of an exact
    // colour: red above 240, green above 192, blue below 96.
    EXPECT_GT((ring >> 16) & 0xff, 0xf0u) << std::hex << ring;
    EXPECT_GT((ring >> 8) & 0xff, 0xc0u) << std::hex << ring;
    EXPECT_LT(ring & 0xff, 0x60u) << std::hex << ring;
    // Compares A's centre with the centre of D at (160, 330), an unfocused button of the same
    // look. A ring that tinted or filled the button would make them differ.
    EXPECT_EQ(frame.At(160, y), frame.At(160, 720 - 1 - 300 - 30)) << "A itself is untouched";
}

}  // namespace
}  // namespace lh::desktop
