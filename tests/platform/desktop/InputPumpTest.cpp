/*
 * Hand-made SDL events go through the input pump, and the tests check what comes out at the far
 * end: calls made by on-screen buttons, keys and touches in the input state, and reactions of
 * overlays and the inspector. In the fixture, Feed gives the pump its events, runs one engine
 * frame and takes the calls logged in it, so presses stay held from one Feed to the next until a
 * release is fed. Overlays need an Update after they open or close, before the next events. One
 * test does without the fixture and follows window events to the ad simulators.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sstream>

#include "ads/AdsTestSupport.hpp"
#include "app/SdkSetup.hpp"
#include "platform/core/Device.hpp"
#include "platform/desktop/Gamepads.hpp"
#include "platform/desktop/InputPump.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputModule.hpp"
#include "platform/ui/InspectorPanel.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh::desktop {
namespace {

/// Stands in for the behaviour the on-screen buttons call.
class Calls : public Behaviour {
public:
    std::vector<std::string> log;
    // The argument is logged to show that the bound -1 arrives. A stream prints it as "-1", where
    // std::to_string would give "-1.000000".
    void OnLeftdown(float x) {
        std::ostringstream s;
        s << "OnLeftdown(" << x << ")";
        log.push_back(s.str());
    }
    void OnUp() { log.push_back("OnUp"); }
    void onjumpdown() { log.push_back("onjumpdown"); }
    void onjumpup() { log.push_back("onjumpup"); }
};

// The button, stick and removal events all carry this id, so a removal names the same pad whose
// stick is held.
constexpr SDL_JoystickID kPad = 3;

// A function named Key does not hide the type in Key::D further down, because a name before :: is
// looked up among types and namespaces only.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
// x and y are window points counted from the top left, while the buttons are laid out from the
// bottom left.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// SDL gives touches as fractions of the window from 0 to 1, so callers divide pixels by the
// window's size.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event PadButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = kPad;
    e.cbutton.button = button;
    return e;
}
// The axis runs from -32768 to 32767, with negative values to the left.
SDL_Event PadStick(Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = value;
    return e;
}

// A 1280 x 720 screen with its canvas at one pixel per unit: the run-left button covers
// pixels (20, 20) to (120, 70), the jump button (300, 20) to (400, 70), origin bottom-left.
class InputPumpTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    // The order of these members matters: input comes out of the engine, pads uses input and
    // overlays, and the pump uses all three. Each must be built before its users and destroyed
    // after them.
    Engine engine;
    InputState& input = InputState::Of(engine);
    OverlayLayer overlays;
    Gamepads pads{input, &overlays};
    int fullscreenToggles = 0;
    // The lambda is called on the spot to build the hooks. Only the fullscreen hook is set, so the
    // focus loss in the blur test reaches a pump without an appState hook.
    InputPump pump{input, &pads, &overlays, [this] {
                       InputPump::WindowHooks h;
                       h.toggleFullscreen = [this] { ++fullscreenToggles; };
                       return h;
                   }()};
    // The engine owns the component; the pointer is set in SetUp.
    Calls* calls = nullptr;

    void SetUp() override {
        RegisterUiTypes(engine);
        // The buttons name their targets by string, so the methods are registered before the Bind
        // calls below use those names.
        engine.Registry()
            .Register<Calls>("Calls")
            .Method("OnLeftdown", &Calls::OnLeftdown)
            .Method("OnUp", &Calls::OnUp)
            .Method("onjumpdown", &Calls::onjumpdown)
            .Method("onjumpup", &Calls::onjumpup);
        RenderWorld::Of(engine).SetScreenSize(1280, 720);
        // The first size is the window in points, the second the output in pixels. The output must
        // match the render world's screen size above, or a converted click would miss its button.
        pump.SetSizes({1280, 720}, {1280, 720});
        calls = &engine.CreateObject("Player").AddComponent<Calls>();
        GameObject& c = engine.CreateObject("Canvas");
        c.AddComponent<Canvas>();
        Button& left = MakeButton(c, "Left", {20, 20}, "left");
        left.onPress.Bind(*calls, "OnLeftdown", -1.0f);
        left.onRelease.Bind(*calls, "OnUp");
        Button& jump = MakeButton(c, "Jump", {300, 20}, "jump");
        jump.onPress.Bind(*calls, "onjumpdown");
        jump.onRelease.Bind(*calls, "onjumpup");
        GameObject& es = engine.CreateObject("EventSystem");
        es.AddComponent<EventSystem>();
        es.AddComponent<InputModule>();
        // One frame runs before any event, so that the canvas and its buttons are in place for the
        // first press.
        engine.Tick(kFrame);
    }

    // `action` ties the button to keys and gamepad, whose events carry no position; mouse and
    // touch find it by its rectangle.
    Button& MakeButton(GameObject& canvas, const char* name, Vector2 at, const char* action) {
        GameObject& o = engine.CreateObject(name, &canvas);
        auto& rt = o.AddComponent<RectTransform>();
        // With anchors and pivot all at the bottom left, `at` is the button's lower left corner:
        // {20, 20} with size {100, 50} ends at (120, 70).
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = {100, 50};
        o.AddComponent<lh::Image>();
        Button& b = o.AddComponent<Button>();
        b.action = action;
        return b;
    }

    /// Feeds the events, runs a frame, and returns the calls the buttons made.
    std::vector<std::string> Feed(std::initializer_list<SDL_Event> events) {
        // All events are handled before the one tick, so a press and its release in the same call
        // fall into the same frame.
        for (const SDL_Event& e : events) pump.Handle(e);
        engine.Tick(kFrame);
        // The exchange empties the log, so a call is returned by one Feed and not seen again by
        // the next.
        return std::exchange(calls->log, {});
    }
};

TEST_F(InputPumpTest, KeysMouseTouchAndGamepadReachTheSameButtonBinding) {
    using Press = std::function<std::vector<std::string>()>;
    // Each function feeds one event and returns the calls it caused. `down` is run twice in a row,
    // so it must be repeatable without a release in between.
    struct Path {
        const char* name;
        Press down, up;
    };
    const std::vector<Path> paths = {
        {"left arrow", [&] { return Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)}); },
         [&] { return Feed({Key(SDL_KEYUP, SDL_SCANCODE_LEFT)}); }},
        {"A key", [&] { return Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_A)}); },
         [&] { return Feed({Key(SDL_KEYUP, SDL_SCANCODE_A)}); }},
        // Window y grows downward: pixel (70, 45) from the bottom is row 720 - 45.
        {"mouse", [&] { return Feed({Mouse(SDL_MOUSEBUTTONDOWN, 70, 675)}); },
         [&] { return Feed({Mouse(SDL_MOUSEBUTTONUP, 70, 675)}); }},
        {"touch", [&] { return Feed({Finger(SDL_FINGERDOWN, 77, 70 / 1280.0f, 675 / 720.0f)}); },
         [&] { return Feed({Finger(SDL_FINGERUP, 77, 70 / 1280.0f, 675 / 720.0f)}); }},
        {"d-pad",
         [&] {
             return Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)});
         },
         [&] {
             return Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT)});
         }},
        {"stick", [&] { return Feed({PadStick(-30000)}); }, [&] { return Feed({PadStick(0)}); }},
    };
    for (const Path& p : paths) {
        EXPECT_EQ(p.down(), (std::vector<std::string>{"OnLeftdown(-1)"})) << p.name;
        // The same down event comes again with no release before it. The keys send it with repeat
        // 0, so it is the held state that has to stop a second call, not the repeat flag.
        EXPECT_EQ(p.down(), std::vector<std::string>{}) << p.name << ": held, no second press";
        EXPECT_EQ(p.up(), (std::vector<std::string>{"OnUp"})) << p.name;
    }
    // The jump button shows that a key and a pad button are matched to the right action and do not
    // just press whatever button is there.
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}),
              (std::vector<std::string>{"onjumpdown"}));
    EXPECT_EQ(Feed({Key(SDL_KEYUP, SDL_SCANCODE_SPACE)}), (std::vector<std::string>{"onjumpup"}));
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}),
              (std::vector<std::string>{"onjumpdown"}));
    EXPECT_EQ(Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}),
              (std::vector<std::string>{"onjumpup"}));
}

TEST_F(InputPumpTest, TouchesAreCountedAndPointsFollowTheOutputsPixels) {
    // The points are pixels (640, 360) and (1152, 648) from the bottom left, clear of both
    // buttons, so only the count is at stake.
    Feed({Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 1002, 0.9f, 0.1f)});
    EXPECT_EQ(input.touchCount(), 2);
    Feed({Finger(SDL_FINGERUP, 1001, 0.5f, 0.5f)});
    EXPECT_EQ(input.touchCount(), 1);
    Feed({Finger(SDL_FINGERUP, 1002, 0.9f, 0.1f)});
    EXPECT_EQ(input.touchCount(), 0);
    // A window of 640 x 360 points drawn at 1280 x 720 pixels: point (35, 337) is pixel (71, 45).
    pump.SetSizes({640, 360}, {1280, 720});
    // Taken as pixels without scaling, row 337 would lie 383 above the bottom, far over the
    // button, so the press proves the conversion.
    EXPECT_EQ(Feed({Mouse(SDL_MOUSEBUTTONDOWN, 35, 337)}),
              (std::vector<std::string>{"OnLeftdown(-1)"}));
    // The button is let go first; otherwise the silence below could come from a press that is
    // still held.
    Feed({Mouse(SDL_MOUSEBUTTONUP, 35, 337)});
    // The mouse events SDL makes up from touches are not a second press.
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 35, 337);
    // SDL marks mouse events made from touches with this id. The finger event has already pressed
    // the button, so taking both would count one touch twice.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(Feed({fromTouch}), std::vector<std::string>{});
}

// Between the two thresholds the stick keeps whatever state it had, so a value trembling around
// one of them does not press and release over and over.
TEST_F(InputPumpTest, TheStickPressesPastAThresholdAndReleasesNearTheCentre) {
    EXPECT_EQ(Feed({PadStick(-Gamepads::kStickPress + 100)}), std::vector<std::string>{});
    EXPECT_EQ(Feed({PadStick(-Gamepads::kStickPress - 1)}),
              (std::vector<std::string>{"OnLeftdown(-1)"}));
    // Just outside the release threshold the direction stays held; two units nearer the centre, in
    // the next step, it lets go.
    EXPECT_EQ(Feed({PadStick(-Gamepads::kStickRelease - 1)}), std::vector<std::string>{})
        << "still held";
    EXPECT_EQ(Feed({PadStick(-Gamepads::kStickRelease + 1)}), (std::vector<std::string>{"OnUp"}));
    // A pad pulled out while it holds a direction lets go of it.
    Feed({PadStick(-32000)});
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // The event has only the pad's id and no stick value, so the release must come from what was
    // remembered for that pad.
    removed.cdevice.which = kPad;
    EXPECT_EQ(Feed({removed}), (std::vector<std::string>{"OnUp"}));
}

TEST_F(InputPumpTest, WindowKeysAndRepeatsDoNotReachTheGameAndABlurLetsGo) {
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_F11)}), std::vector<std::string>{});
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT)});
    // F11 gave the first toggle and Alt+Enter the second.
    EXPECT_EQ(fullscreenToggles, 2);
    // D presses no button, but it stays down in the input state, which the last check of this test
    // relies on.
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_D)}), std::vector<std::string>{})
        << "D has no button here";
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)});
    // The last argument marks an auto-repeat of the key pressed just before.
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1)}),
              std::vector<std::string>{});
    SDL_Event blur{};
    blur.type = SDL_WINDOWEVENT;
    blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is fed for the left arrow, so the release has to come from the focus loss itself.
    EXPECT_EQ(Feed({blur}), (std::vector<std::string>{"OnUp"})) << "keys released elsewhere";
    // D was never released by an event either; the blur must clear every held key, not just those
    // with a button.
    EXPECT_FALSE(input.GetKey(Key::D));
}

// A press under the overlay would act on a game the player cannot see, but a swallowed release
// would leave the player running after the ad.
TEST_F(InputPumpTest, AFullScreenOverlayTakesPressesButNotReleases) {
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)});  // running when the ad comes
    std::vector<bool> watched;
    sdk::sim::FullScreenAdRequest ad;
    ad.format = sdk::sim::SimFormat::Rewarded;
    ad.rewarded = true;
    ad.showDuration = 5;
    overlays.PresentFullScreen(
        ad, [&](sdk::sim::FullScreenOutcome o) { watched.push_back(o.watchedToEnd); });
    // No time passes, so the overlay learns the screen size while the ad's 5 seconds stay
    // untouched and it cannot count as watched.
    overlays.Update(0, {1280, 720});
    // Space, the click at (350, 45) from the bottom left and gamepad A would each press jump if
    // they got through.
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), Mouse(SDL_MOUSEBUTTONDOWN, 350, 675),
                    PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}),
              std::vector<std::string>{})
        << "presses on the ad are the ad's";
    EXPECT_EQ(Feed({Key(SDL_KEYUP, SDL_SCANCODE_LEFT)}), (std::vector<std::string>{"OnUp"}))
        << "a key held before the ad still lets go";
    // Letting go of the swallowed presses must not end the ad, and it makes the Space at the end
    // of the test a new press.
    Feed({Mouse(SDL_MOUSEBUTTONUP, 350, 675), Key(SDL_KEYUP, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(watched.empty());
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});  // back: skips the rewarded ad
    // The callback has run once, and with false: leaving early is reported as not watched to the
    // end.
    EXPECT_EQ(watched, (std::vector<bool>{false}));
    // The overlay layer is updated after the ad closes, before the next key is expected to reach
    // the game.
    overlays.Update(0, {1280, 720});
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}),
              (std::vector<std::string>{"onjumpdown"}));
}

// The window's focus and minimise, as SDL reports them, are the app's state on a phone: they
// reach the AdMob SDK's app-state notification (an app-open ad on return), and the window's
// size in dp reaches the adaptive banner size.
TEST(InputPumpAppState, FocusAndMinimiseReachTheSdksAndTheWindowSizeTheBanners) {
    lh::test::TempDir dir;
    sdk::sim::SimSettings settings;
    SdkSetup sdks(settings, dir.Path(), {}, true);
    Engine engine;
    sdks.Attach(engine);
    // The lock guards `heard` in the handler and in the comparison, so the notice may come from
    // another thread.
    std::mutex mutex;
    std::vector<sdk::admob::AppState> heard;
    sdks.simulators().AdMob().AppStateChanged.Subscribe([&](sdk::admob::AppState state) {
        std::lock_guard lock(mutex);
        heard.push_back(state);
    });
    InputPump::WindowHooks hooks;
    hooks.appState = [&](bool foreground) { engine.device().NotifyAppState(foreground); };
    // Gamepads and overlays may be null, as this pump handles window events without either.
    InputPump pump(InputState::Of(engine), nullptr, nullptr, hooks);
    auto window = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        pump.Handle(e);
    };

    window(SDL_WINDOWEVENT_SHOWN);  // the window appears: the app was in front already
    // The app counts as in front while the window has the focus and is not minimised, and only a
    // change is passed on. This loss is the first Background; the minimise and the restore after
    // it change nothing.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);  // back on screen, but another window has the focus
    EXPECT_FALSE(engine.device().InForeground());
    // Focus is back and the window is on screen, so this is the first Foreground.
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // No focus loss is fed this time, so the minimise alone gives Background, and the restore is
    // enough to return to Foreground.
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    sdks.AdvanceClock(1);
    {
        using sdk::admob::AppState;
        std::lock_guard lock(mutex);
        EXPECT_EQ(heard, (std::vector<AppState>{AppState::Background, AppState::Foreground,
                                                 AppState::Background, AppState::Foreground}));
    }

    // The size goes straight to the device here, not through the pump, and must reach both the
    // ads' screen size and the full-width banner.
    engine.device().NotifyScreenSize(800, 600);
    EXPECT_EQ(sdks.simulators().Ads().ScreenSize(), (std::pair<int, int>{800, 600}));
    EXPECT_EQ(sdks.simulators().AdMob().AnchoredAdaptiveBannerSize(sdk::admob::AdSize::kFullWidth).width,
              800);
}

TEST_F(InputPumpTest, TheInspectorTakesItsKeysOnlyWhileOpen) {
    InspectorPanel& panel = engine.Service<InspectorPanel>();
    InspectorPanel::Content content;
    // There are more rows than fit on the screen, so the scrolling below has room to move.
    content.rows.resize(200);
    panel.SetContent(content);
    overlays.SetInspector(&panel);
    overlays.Update(0, {1280, 720});
    // A negative y turns the wheel towards the user, which moves the list down.
    auto wheel = [](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        return e;
    };

    // Not available (a release build): F9 is the game's like any key.
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_F9)});
    EXPECT_TRUE(input.GetKey(Key::F9));
    EXPECT_FALSE(panel.isOpen());
    Feed({Key(SDL_KEYUP, SDL_SCANCODE_F9)});

    panel.SetAvailable(true);
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});  // closed: Escape is the game's
    EXPECT_TRUE(input.GetKey(Key::Escape));
    Feed({Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});

    // Press and release come in one frame; the panel must stay open, so the release does not
    // toggle it again.
    Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_F9), Key(SDL_KEYUP, SDL_SCANCODE_F9)});
    ASSERT_TRUE(panel.isOpen());
    // The update after opening comes before visibleRows is read, as the number depends on the
    // screen's height.
    overlays.Update(0, {1280, 720});
    // A page is one row less than what is visible, so one row of the old page stays in view.
    const int page = panel.visibleRows() - 1;
    EXPECT_GT(page, 20);  // rows of a readable height fill the screen
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_DOWN), Mouse(SDL_MOUSEBUTTONDOWN, 70, 675),
                    Mouse(SDL_MOUSEBUTTONUP, 70, 675)}),
              std::vector<std::string>{})
        << "a click on the open board does not reach the button under it";
    EXPECT_FALSE(input.GetKey(Key::DownArrow));
    // The Down key moved the list by one row, although the game did not see the key.
    EXPECT_EQ(panel.firstRow(), 1);
    Feed({Key(SDL_KEYUP, SDL_SCANCODE_DOWN), wheel(-2)});
    EXPECT_EQ(panel.firstRow(), 1 + 2 * InspectorPanel::kWheelRows);
    Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
          PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)});
    // D-pad right moves a whole page, added to the one row from the key and the two wheel notches.
    EXPECT_EQ(panel.firstRow(), 1 + 2 * InspectorPanel::kWheelRows + page);
    Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_FALSE(panel.isOpen()) << "gamepad B closes it";
    // The press that closes the panel is used up by it and does not reach the game as well.
    EXPECT_FALSE(input.GetKey(Key::GamepadB));
    Feed({PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B)});

    // Reopened over a modal overlay it is still on top: its close button answers first.
    panel.Open();
    // The picker is opened after the panel, so being on top does not depend on which came last.
    overlays.OpenWifiPicker();
    overlays.Update(0, {1280, 720});
    Rect close;
    for (const auto& [id, rect] : overlays.InspectorButtons())
        if (id == "close") close = rect;
    ASSERT_GT(close.width, 0);
    // The rectangle is measured from the bottom and SDL's mouse from the top, so y is turned over.
    const int x = static_cast<int>(close.center().x), y = 720 - static_cast<int>(close.center().y);
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, x, y), Mouse(SDL_MOUSEBUTTONUP, x, y)});
    EXPECT_FALSE(panel.isOpen());
    // The one click closes only the panel; the picker beneath it stays open.
    EXPECT_EQ(overlays.modal(), OverlayLayer::ModalKind::WifiPicker);
    // The picker is modal too, so it has to go before the game can get the next key.
    overlays.CloseAll();
    overlays.Update(0, {1280, 720});

    // Closed again, the game has its keys back.
    EXPECT_EQ(Feed({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)}),
              (std::vector<std::string>{"OnLeftdown(-1)"}));
    // A closed panel answers false, which leaves the wheel to others.
    EXPECT_FALSE(panel.Wheel(1));
    // The engine owns the panel, so the overlay layer gives up its pointer before the fixture is
    // torn down.
    overlays.SetInspector(nullptr);
}

}  // namespace
}  // namespace lh::desktop
