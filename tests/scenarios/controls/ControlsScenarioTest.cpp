// The Controls page of the shipped settings panel: a rebinding is stored and a later run plays
// with it; the defaults come back; leaving the window pauses a level. Window events come
// through the desktop input pump as the window would send them.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/Game.hpp"
#include "flow/ControlsPage.hpp"
#include "flow/FocusPause.hpp"
#include "flow/Main.hpp"
#include "flow/SettingPopup.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/InputPump.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Text.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

constexpr int kRunRightKey1 = 4, kJumpKey1 = 8, kJumpPad2 = 11;  // slots: action * 4 + device slot
constexpr const char* kPanel = "Main Camera/SettingsCanvas/SettingsPanel";
constexpr const char* kControls = "Main Camera/SettingsCanvas/Controls";

fs::path Assets() { return fs::path(LEDGEHOP_SOURCE_DIR) / "assets"; }

/// One run of the game on a data folder, started in a scene.
struct GameRun {
    GameRun(const fs::path& data, const std::string& scene) {
        GameConfig config;
        config.assetsDir = Assets();
        config.dataDir = data;
        config.development = true;  // a release build switches the process-wide log off
        config.manualSdkClock = true;
        game = std::make_unique<Game>(config);
        GameManager::Instance().LevelSelected = 0;
        std::string error;
        EXPECT_TRUE(game->Start(scene, error)) << error;
        game->RunHeadless(1.0, std::nullopt);
    }
    ~GameRun() { Log::SetEnabled(true); }
    Engine& engine() { return game->engine(); }
    InputState& input() { return InputState::Of(engine()); }
    void Frames(long n) { game->RunHeadless(std::nullopt, n); }
    GameObject* Object(const std::string& path) { return engine().FindIncludingInactive(path); }
    ControlsPage& page() { return *Object(kControls)->GetComponent<ControlsPage>(); }
    bool PanelOpen() { return Object(kPanel)->activeInHierarchy(); }
    /// A click on the button at `path`, as the event system delivers it.
    void Click(const std::string& path) {
        GameObject* o = Object(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        Button* b = o->GetComponent<Button>();
        ASSERT_TRUE(b && b->Press()) << path;
        b->Release(true);
        Frames(1);
    }
    void Tap(Key key) {
        input().PressKey(key);
        Frames(1);
        input().ReleaseKey(key);
        Frames(1);
    }
    PlayerController& player() { return *engine().Find("Player")->GetComponent<PlayerController>(); }
    /// How far the character runs while `key` is held for half a second.
    float RunWith(Key key) {
        const float x0 = player().transform().Position().x;
        input().PressKey(key);
        Frames(30);
        input().ReleaseKey(key);
        Frames(1);
        return player().transform().Position().x - x0;
    }
    /// Whether holding `key` for a few frames lifts the character off the ground.
    bool JumpsWith(Key key) {
        Frames(60);  // standing
        input().PressKey(key);
        Frames(8);
        input().ReleaseKey(key);
        const bool up = !player().isGrounded && player().rb->velocity().y > 1.0f;
        Frames(120);  // landed again
        return up;
    }
    /// Opens the settings panel, then its Controls page, as the player does.
    void OpenControls() {
        Tap(Key::Escape);
        ASSERT_TRUE(PanelOpen());
        Click(std::string(kPanel) + "/Window/ControlsBtn");
        ASSERT_TRUE(Object(std::string(kControls) + "/Page")->activeInHierarchy());
    }
    /// The button of `slot` on the page.
    static std::string SlotButton(int slot) {
        static const char* rows[] = {"RunLeft", "RunRight", "Jump", "Pause"};
        static const char* slots[] = {"Key1", "Key2", "Pad1", "Pad2"};
        return std::string(kControls) + "/Page/Rows/" + rows[slot / 4] + "/" + slots[slot % 4];
    }
    /// Selects the slot's button, then presses `key`.
    void Rebind(int slot, Key key) {
        Click(SlotButton(slot));
        Tap(key);
    }
    std::string SlotLabel(const std::string& row, const std::string& slot) {
        return Object(std::string(kControls) + "/Page/Rows/" + row + "/" + slot + "/Label")
            ->GetComponent<Text>()
            ->text;
    }

    std::unique_ptr<Game> game;
};

struct TempData {
    fs::path path = fs::temp_directory_path() / ("ledgehop-controls-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(++count));
    ~TempData() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static inline int count = 0;
};

TEST(ControlsScenario, ARebindingIsStoredAndALaterRunRunsAndJumpsWithTheNewKeysOnly) {
    TempData data;
    {
        GameRun first(data.path, "GamePlay");
        first.OpenControls();
        EXPECT_EQ(first.SlotLabel("Jump", "Key1"), "Space");
        first.Rebind(kJumpKey1, Key::W);
        first.Rebind(kRunRightKey1, Key::L);
        EXPECT_EQ(first.SlotLabel("Jump", "Key1"), "W");
        EXPECT_EQ(first.SlotLabel("RunRight", "Key1"), "L");
        EXPECT_EQ(first.engine().prefs().GetInt("KeyJump1"), static_cast<int>(Key::W));
        // Taking a key from another action: A leaves run left's second slot for jump's.
        first.Rebind(kJumpKey1 + 1, Key::A);
        EXPECT_EQ(first.SlotLabel("RunLeft", "Key2"), "-");
        EXPECT_EQ(first.SlotLabel("Jump", "Key2"), "A");
        // A gamepad slot waits through keyboard keys for a button.
        first.Rebind(kJumpPad2, Key::K);
        EXPECT_EQ(first.page().waitingSlot(), kJumpPad2);
        first.Tap(Key::GamepadB);
        EXPECT_EQ(first.SlotLabel("Jump", "Pad2"), "Pad B");
        EXPECT_EQ(first.SlotLabel("Jump", "Pad1"), "Pad A");
        // Esc while waiting cancels: the slot and the panel stay as they were.
        first.Click(GameRun::SlotButton(kJumpKey1));
        first.Tap(Key::Escape);
        EXPECT_EQ(first.page().waitingSlot(), -1);
        EXPECT_EQ(first.SlotLabel("Jump", "Key1"), "W");
        EXPECT_TRUE(first.PanelOpen());
    }
    GameRun second(data.path, "GamePlay");
    EXPECT_FALSE(second.PanelOpen());
    EXPECT_GT(second.RunWith(Key::L), 1.0f);
    EXPECT_GT(second.RunWith(Key::D), 1.0f) << "a slot left alone keeps its key";
    EXPECT_NEAR(second.RunWith(Key::A), 0.0f, 0.05f);
    EXPECT_TRUE(second.JumpsWith(Key::W));
    EXPECT_TRUE(second.JumpsWith(Key::A));
    EXPECT_FALSE(second.JumpsWith(Key::Space));
    EXPECT_TRUE(second.JumpsWith(Key::GamepadB));
    EXPECT_FALSE(second.JumpsWith(Key::K));
}

TEST(ControlsScenario, DefaultsComeBackStoredAndAWaitingRebindTakesTheFocusKeysAsAnswers) {
    TempData data;
    {
        GameRun run(data.path, "GamePlay");
        run.OpenControls();
        // Return would press the focused button; while waiting it is the answer.
        run.Rebind(kJumpKey1, Key::Return);
        EXPECT_EQ(run.SlotLabel("Jump", "Key1"), "Return");
        EXPECT_TRUE(run.Object(std::string(kControls) + "/Page")->activeInHierarchy());
        // Tab moves the focus: refused, and the page keeps waiting for another key.
        run.Rebind(kJumpKey1 + 1, Key::Tab);
        EXPECT_EQ(run.page().waitingSlot(), kJumpKey1 + 1);
        run.Tap(Key::W);
        EXPECT_EQ(run.SlotLabel("Jump", "Key2"), "W");
        run.Click(std::string(kControls) + "/Page/Reset");
        EXPECT_EQ(run.SlotLabel("Jump", "Key1"), "Space");
        EXPECT_EQ(run.SlotLabel("Jump", "Key2"), "Up");
        EXPECT_EQ(run.engine().prefs().GetInt("KeyJump1"), static_cast<int>(Key::Space));
        // Back, then Esc closes the panel and play goes on.
        run.Tap(Key::Escape);
        EXPECT_TRUE(run.Object(std::string(kPanel) + "/Window")->activeInHierarchy());
        run.Tap(Key::Escape);
        EXPECT_FALSE(run.PanelOpen());
        EXPECT_FALSE(GameManager::Instance().ForPause);
    }
    GameRun later(data.path, "GamePlay");
    EXPECT_TRUE(later.JumpsWith(Key::Space));
    EXPECT_FALSE(later.JumpsWith(Key::W));
}

TEST(ControlsScenario, TabAndTheArrowsReachEveryControlOfThePage) {
    TempData data;
    GameRun run(data.path, "GamePlay");
    run.OpenControls();
    EventSystem* events = EventSystem::current(run.engine());
    ASSERT_NE(events, nullptr);
    std::set<std::string> reached;
    for (int i = 0; i < 40; ++i) {
        run.Tap(Key::Tab);
        if (Button* b = events->focused()) reached.insert(b->gameObject().Path());
    }
    std::set<std::string> expected;
    for (int slot = 0; slot < ControlBindings::kSlotCount; ++slot)
        expected.insert(GameRun::SlotButton(slot));
    for (const char* other : {"Back", "Reset", "FocusPauseRow/Toggle"})
        expected.insert(std::string(kControls) + "/Page/" + other);
    EXPECT_EQ(reached, expected);
    // The arrows move between the slots as they sit: down a row, right a column.
    events->SetFocus(run.Object(GameRun::SlotButton(0))->GetComponent<Button>());
    run.Tap(Key::DownArrow);
    EXPECT_EQ(events->focused()->gameObject().Path(), GameRun::SlotButton(kRunRightKey1));
    run.Tap(Key::RightArrow);
    EXPECT_EQ(events->focused()->gameObject().Path(), GameRun::SlotButton(kRunRightKey1 + 1));
    // Return on a focused slot waits for its key.
    run.Tap(Key::Return);
    EXPECT_EQ(run.page().waitingSlot(), kRunRightKey1 + 1);
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

/// The desktop's input pump on a run's input, telling its device the app state as the desktop
/// runner's hook does.
struct Window {
    explicit Window(GameRun& run) : pump(run.input(), nullptr, nullptr, Hooks(run)) {}
    static desktop::InputPump::WindowHooks Hooks(GameRun& run) {
        desktop::InputPump::WindowHooks hooks;
        Engine* engine = &run.engine();
        hooks.appState = [engine](bool foreground) { engine->device().NotifyAppState(foreground); };
        return hooks;
    }
    void Send(Uint8 what) { pump.Handle(WindowEvent(what)); }
    desktop::InputPump pump;
};

struct Away {
    const char* name;
    Uint8 leave, back;
};
const Away kAways[] = {
    {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
    {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
};

TEST(ControlsScenario, LeavingTheWindowDuringALevelPausesItUntilThePlayerClosesThePanel) {
    for (const Away& away : kAways) {
        SCOPED_TRACE(away.name);
        TempData data;
        GameRun run(data.path, "GamePlay");
        Window window(run);
        run.input().PressKey(Key::RightArrow);
        run.Frames(10);
        window.Send(away.leave);
        // A minimised window runs no frame until it is back: the pause shows on the return.
        window.Send(away.back);
        run.Frames(1);
        EXPECT_TRUE(run.PanelOpen());
        EXPECT_TRUE(GameManager::Instance().ForPause);
        const float x = run.player().transform().Position().x;
        run.Frames(30);
        EXPECT_NEAR(run.player().transform().Position().x, x, 0.01f) << "the character waits";
        run.Tap(Key::Escape);
        EXPECT_FALSE(run.PanelOpen());
        EXPECT_FALSE(GameManager::Instance().ForPause);
        // One trip away opens the panel once.
        run.Frames(10);
        EXPECT_FALSE(run.PanelOpen());
    }
}

TEST(ControlsScenario, LeavingTheWindowPausesNothingWithTheToggleOffOrOutsideALevel) {
    TempData data;
    {
        GameRun run(data.path, "GamePlay");
        run.OpenControls();
        const std::string toggle = std::string(kControls) + "/Page/FocusPauseRow/Toggle";
        run.Click(toggle);
        EXPECT_EQ(run.Object(toggle + "/Label")->GetComponent<Text>()->text, "Off");
        EXPECT_EQ(run.engine().prefs().GetInt("FocusPause", 1), 0);
        run.Tap(Key::Escape);
        run.Tap(Key::Escape);
        ASSERT_FALSE(run.PanelOpen());
        Window window(run);
        window.Send(SDL_WINDOWEVENT_FOCUS_LOST);
        run.Frames(2);
        EXPECT_FALSE(run.PanelOpen()) << "toggle off";
        window.Send(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    {
        GameRun later(data.path, "GamePlay");  // the stored "off" holds in a later run
        Window window(later);
        window.Send(SDL_WINDOWEVENT_MINIMIZED);
        window.Send(SDL_WINDOWEVENT_RESTORED);
        later.Frames(2);
        EXPECT_FALSE(later.PanelOpen());
    }
    TempData fresh;
    GameRun menu(fresh.path, "0.Main Menu");
    Window window(menu);
    window.Send(SDL_WINDOWEVENT_FOCUS_LOST);
    menu.Frames(2);
    const std::string menuPanel = "Main Camera/SettingsCanvas/SettingsPanel";
    ASSERT_NE(menu.Object(menuPanel), nullptr);
    EXPECT_FALSE(menu.Object(menuPanel)->activeInHierarchy()) << "no level in the menu";
}

TEST(ControlsScenario, AWinOrAFailIsNoLevelInPlay) {
    TempData data;
    GameRun run(data.path, "GamePlay");
    Window window(run);
    run.engine().Find("GameController")->GetComponent<Main>()->OnLevelFail();
    run.Frames(1);
    window.Send(SDL_WINDOWEVENT_FOCUS_LOST);
    run.Frames(2);
    EXPECT_FALSE(run.PanelOpen());
}

}  // namespace
}  // namespace lh
