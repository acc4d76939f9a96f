// The panels of the shipped gameplay scene with the keyboard, and the reward buttons on a
// device whose ads the low-memory switch turned off.

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "flow/HandOfferPanel.hpp"
#include "flow/Main.hpp"
#include "flow/MainMenu.hpp"
#include "flow/level/LevelWorld.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/Key.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace lh {
namespace {

using test::LevelWorld;

// Runs the shipped scenes frame by frame in a LevelWorld and reads which objects are active.
// Gameplay loads the gameplay scene directly; tests then open a panel through the fields of Main
// or through OnLevelFail and OnLevelWin, and let a frame pass before looking, since the panels
// react during a frame. The small-device test builds its world by hand instead, because the memory
// file must exist before the start-up scene runs and the ads stay off only if the later scenes
// follow in the same engine. The constants are the scene indices given to LoadSceneNow.
constexpr int kStartup = 0;
constexpr int kGamePlay = 2;

// Throws for a missing object, which fails the test naming it.
GameObject& Find(Engine& engine, const std::string& path) {
    // Closed panels are inactive objects, and the tests have to reach them to see that they are
    // closed.
    GameObject* o = engine.FindIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + path + " in the scene");
    return *o;
}

// The gameplay scene as shipped, started and running.
struct Gameplay {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is recorded by EXPECT and the construction goes on. LoadBuildList returns an empty string
    // when it has nothing to report.
    Gameplay() {
        EXPECT_EQ(world.LoadBuildList(), "");
        EXPECT_TRUE(world.engine->LoadSceneNow(kGamePlay));
        world.Run(0.5f);
    }
    Engine& engine() { return *world.engine; }
    GameObject& Object(const std::string& path) { return Find(engine(), path); }
    Main& controller() { return *Object("GameController").GetComponent<Main>(); }
    // Press and release fall in separate frames, so the game sees the key down for one frame and a
    // second tap counts as a new press. A tap therefore takes two frames.
    void TapEscape() {
        InputState::Of(engine()).PressKey(Key::Escape);
        world.Frame();
        InputState::Of(engine()).ReleaseKey(Key::Escape);
        world.Frame();
    }
    bool SettingsOpen() { return Object("Main Camera/SettingsCanvas/SettingsPanel").activeSelf(); }

    LevelWorld world;
};

// What the character does at a hand pickup: the hand first, then the panel, then the pickup.
void OpenHandOffer(Gameplay& g, int hand, GameObject& pickup) {
    // The closing frame lets the panel take in the hand and the pickup before a test looks at it.
    // The pickup is kept as a pointer, so it must stay alive while the offer is open.
    g.controller().tempskin = hand;
    g.Object("GameUI/HandOffer").SetActive(true);
    g.controller().tempskinad = &pickup;
    g.world.Frame();
}

TEST(GameplayPanels, EscapeOnTheHandOfferDeclinesItAndTheOfferShowsItsHand) {
    Gameplay g;
    GameObject& pickup = g.engine().CreateObject("Pickup");
    GameObject& pause = g.Object("Main Camera/SettingsCanvas/SettingsButton");
    OpenHandOffer(g, 5, pickup);
    const auto* preview = g.Object("GameUI/HandOffer/Window/Preview").GetComponent<Image>();
    ASSERT_TRUE(preview->sprite);
    // The sprite's folder tells which hand is shown: hand 5 has its images in "hand_05".
    EXPECT_EQ(preview->sprite->imagePath().parent_path().filename(), "hand_05");
    EXPECT_FALSE(pause.activeSelf()) << "the pause button makes way for the offer";

    g.TapEscape();
    EXPECT_FALSE(g.Object("GameUI/HandOffer").activeSelf());
    EXPECT_FALSE(pickup.activeSelf()) << "declined as by No thanks";
    EXPECT_FALSE(g.SettingsOpen());
    EXPECT_FALSE(GameManager::Instance().ForPause);
    EXPECT_TRUE(pause.activeSelf()) << "the pause button is back once the offer closed";

    // With no panel open, Escape pauses as before.
    g.TapEscape();
    EXPECT_TRUE(g.SettingsOpen());
    EXPECT_TRUE(GameManager::Instance().ForPause);
}

TEST(GameplayPanels, EscapeOnTheReviveOfferDeclinesItOnceTheDeclineButtonShows) {
    Gameplay g;
    GameObject& revive = g.Object("GameUI/RevivePanel");
    GameObject& fail = g.Object("GameUI/FailPanel");
    // A fail opens the revive offer first; the fail panel comes only once the offer is declined.
    g.controller().OnLevelFail();
    g.world.Frame();
    g.TapEscape();  // the decline button is not offered yet
    EXPECT_TRUE(revive.activeSelf());
    EXPECT_FALSE(fail.activeSelf());
    EXPECT_FALSE(g.SettingsOpen());

    // The wait must be long enough for the decline button to appear but shorter than the
    // countdown, or the panel would close by itself and the tap would prove nothing.
    g.world.Run(2.2f);
    ASSERT_TRUE(g.Object("GameUI/RevivePanel/Window/NoThanks").activeSelf());
    g.TapEscape();
    EXPECT_FALSE(revive.activeSelf());
    EXPECT_TRUE(fail.activeSelf());
    EXPECT_FALSE(g.SettingsOpen());
    // The countdown was halted with the decline: it does not fire on the fail panel later.
    g.world.Run(5.0f);
    EXPECT_TRUE(fail.activeSelf());
}

// From the start-up scene on a device of 2 GB: the low-memory switch turns the ads off.
TEST(GameplayPanels, OnASmallDeviceNoRewardButtonIsShownAndTheHandOfferSaysWhy) {
    LevelWorld world;
    {
        // The inner scope closes the stream, so the whole line is on disk before start-up reads
        // it. 2097152 kB is 2 * 1024 * 1024 kB, which is 2 GB.
        std::ofstream meminfo(world.m_dir.Path() / "meminfo");
        meminfo << "MemTotal:       2097152 kB\n";
    }
    ASSERT_EQ(world.LoadBuildList(), "");
    ASSERT_TRUE(world.engine->LoadSceneNow(kStartup));
    Engine& engine = *world.engine;
    // Start-up moves on to the menu by itself after some frames. The limit of 300 frames turns a
    // start-up that hangs into a failed check.
    for (int i = 0; i < 60 * 5 && engine.ActiveScene().name != "0.Main Menu"; ++i) world.Frame();
    ASSERT_EQ(engine.ActiveScene().name, "0.Main Menu");
    world.Frame();
    ASSERT_FALSE(Find(engine, "AdsManager").activeSelf()) << "the switch hid the ads manager";

    // The shop offers a locked hand for coins only.
    MainMenu& menu = *Camera::main(engine)->gameObject().GetComponent<MainMenu>();
    menu.HandSelect(3);
    world.Frame();
    EXPECT_TRUE(menu.coinbtn->activeSelf());
    EXPECT_FALSE(menu.adbtn->activeSelf());

    // The same engine goes on to the gameplay scene, so this also checks that the switch outlasts
    // a change of scene.
    ASSERT_TRUE(engine.LoadSceneNow(kGamePlay));
    world.Run(0.5f);
    Main& main = *Find(engine, "GameController").GetComponent<Main>();
    GameObject& pickup = engine.CreateObject("Pickup");
    main.tempskin = 2;
    Find(engine, "GameUI/HandOffer").SetActive(true);
    main.tempskinad = &pickup;
    world.Frame();
    // activeInHierarchy is false under a closed panel too. The check that NoThanks is visible
    // shows that the offer is open and only the ad button is gone.
    EXPECT_FALSE(Find(engine, "GameUI/HandOffer/Window/Unlock").activeInHierarchy());
    EXPECT_EQ(Find(engine, "GameUI/HandOffer/Window/Message").GetComponent<Text>()->text,
              HandOfferPanel::kNoAdsMessage);
    EXPECT_TRUE(Find(engine, "GameUI/HandOffer/Window/NoThanks").activeInHierarchy());
    // The offer is closed by hand so that it is out of the way when the fail opens its own panel.
    Find(engine, "GameUI/HandOffer").SetActive(false);

    main.OnLevelFail();
    world.Frame();
    EXPECT_TRUE(Find(engine, "GameUI/RevivePanel").activeSelf());
    EXPECT_FALSE(Find(engine, "GameUI/RevivePanel/Window/Revive").activeInHierarchy());

    main.OnLevelWin();
    world.Frame();
    EXPECT_TRUE(Find(engine, "GameUI/WinPanel").activeSelf());
    EXPECT_FALSE(Find(engine, "GameUI/WinPanel/Window/DoubleCoins").activeInHierarchy());
    // Without the doubling button the player still needs a way onward, so Next has to stay.
    EXPECT_TRUE(Find(engine, "GameUI/WinPanel/Window/Next").activeInHierarchy());
}

// The counterpart of the small-device test: without it, buttons that were hidden on every device
// would pass there unnoticed.
TEST(GameplayPanels, WithAdsOnTheRewardButtonsShow) {
    Gameplay g;
    GameObject& pickup = g.engine().CreateObject("Pickup");
    OpenHandOffer(g, 1, pickup);
    EXPECT_TRUE(g.Object("GameUI/HandOffer/Window/Unlock").activeInHierarchy());
    EXPECT_NE(g.Object("GameUI/HandOffer/Window/Message").GetComponent<Text>()->text,
              HandOfferPanel::kNoAdsMessage);
    g.controller().OnLevelFail();
    g.world.Frame();
    EXPECT_TRUE(g.Object("GameUI/RevivePanel/Window/Revive").activeInHierarchy());
    g.controller().OnLevelWin();
    g.world.Frame();
    EXPECT_TRUE(g.Object("GameUI/WinPanel/Window/DoubleCoins").activeInHierarchy());
}

}  // namespace
}  // namespace lh
