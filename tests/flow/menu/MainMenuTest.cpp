/*
 * Checks how the main menu seeds, shows and saves a player's progress, how hands are viewed,
 * bought with coins or earned by an ad, and how a level gets loaded. Most tests start the whole
 * game in a MenuGame, call the menu's handlers and compare three places that have to agree: the
 * preference store, the shared GameManager and the objects in the scene. The tests that load a
 * level from the menu use a FlowWorld instead, where scenes are empty and each load is counted.
 * Preferences a test needs at startup are written after the game is opened and before Start.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MenuTestWorld.hpp"
#include "ads/AdsManager.hpp"
#include "flow/MainMenu.hpp"
#include "flow/RewardedVideoAdCaller.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Animator.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace lh::test {
namespace {

// Buttons in the shop grid are named by hand number, so hand 3 is found at Canvas/Shop/Grid/3.
GameObject& HandButton(Engine& engine, int hand) {
    GameObject* b = engine.Find("Canvas/Shop/Grid/" + std::to_string(hand));
    EXPECT_NE(b, nullptr) << "hand button " << hand;
    return *b;
}
// Relies on the order of the button's children: child 0 is the highlight and child 1, read by
// Locked, is the lock. Reordering them in the scene breaks both helpers.
bool Highlighted(Engine& e, int hand) { return HandButton(e, hand).GetChild(0)->activeSelf(); }
bool Locked(Engine& e, int hand) { return HandButton(e, hand).GetChild(1)->activeSelf(); }
// Reads the skin from the head sprite alone, as folder and file name, which is the form Head
// returns.
std::string Worn(Engine& e, const char* character) {
    return SpriteOf(*e.Find(character), "Skin/torso/head");
}
// Pads the number to two digits: hand 7 gives "hand_07/head.svg".
std::string Head(int hand) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "hand_%02d/head.svg", hand);
    return buf;
}

TEST(MainMenu, FirstRunSeedsProgressAndSettingsAndShowsThem) {
    MenuGame game("seed");
    // Values as a level could leave them. The checks below expect the menu to have cleared the
    // checkpoint and put loading back from 4 to 1.
    GameManager::Instance().HasCheckpoint = true;
    GameManager::Instance().loading = 4;
    game.Start();

    PreferenceStore& prefs = game.prefs();
    // The fallback of -1 tells a key that was never written from one that holds 0, which matters
    // most for HandSelected, whose seeded value is 0.
    for (const char* key : {"Hand0", "Level0", "IsFirstTime", "Music", "Volume", "vibration"})
        EXPECT_EQ(prefs.GetInt(key, -1), 1) << key;
    EXPECT_EQ(prefs.GetInt("HandSelected", -1), 0);
    EXPECT_EQ(prefs.GetInt("coins", -1), 500);
    auto* menu = game.OnCamera<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Coins->text, "500");
    GameManager& gm = GameManager::Instance();
    EXPECT_FALSE(gm.HasCheckpoint);
    EXPECT_EQ(gm.loading, 1);
    EXPECT_EQ(gm.LevelSelected, 0);
    EXPECT_EQ(game.engine().device().SleepTimeout(), Device::kNeverSleep);
    EXPECT_EQ(game.engine().device().TargetFrameRate(), 60);
    EXPECT_TRUE(Highlighted(game.engine(), 0));
    EXPECT_FALSE(Locked(game.engine(), 0));
    EXPECT_TRUE(Locked(game.engine(), 1));
    EXPECT_TRUE(game.engine().Find("Runner")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo()
                    .IsName("player_run"));
    // A lower bound, so adding hands does not break the test. The next check holds whatever their
    // number: prices are looked up by hand index, so the two lists must stay equally long.
    EXPECT_GE(static_cast<int>(menu->hands.size()), 15);
    EXPECT_EQ(menu->skinprices.size(), menu->hands.size());
}

TEST(MainMenu, StoredProgressIsKeptNotReseededAndShownAfterARestart) {
    MenuGame game("keep");
    // Zero coins is stored progress too. Seeding that took 0 for a missing key would set the
    // balance back to 500.
    game.prefs().SetInt("coins", 0);
    game.prefs().SetInt("Hand7", 1);
    game.prefs().SetInt("HandSelected", 7);
    game.prefs().SetInt("Level", 2);
    game.Start();

    EXPECT_EQ(game.prefs().GetInt("coins", -1), 0);
    EXPECT_EQ(game.prefs().GetInt("HandSelected", -1), 7);
    EXPECT_EQ(game.OnCamera<MainMenu>()->Coins->text, "0");
    // The stored selection reaches the shared state before the menu and its wearer start.
    EXPECT_EQ(GameManager::Instance().HandSelected, 7);
    EXPECT_EQ(GameManager::Instance().LevelSelected, 2);
    EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(7));
    EXPECT_TRUE(Highlighted(game.engine(), 7));
    EXPECT_FALSE(Locked(game.engine(), 7));
}

TEST(MainMenu, BuyingWithExactlyThePriceLeavesZeroAndASecondProcessFindsTheHandOwned) {
    MenuGame game("buy");
    MainMenu* menu = nullptr;
    int price = 0;
    {
        game.Start();
        menu = game.OnCamera<MainMenu>();
        // Takes the price from the menu, so the test survives a price change. The ASSERT rules out
        // a free hand, for which paying exactly the price would show nothing.
        price = menu->skinprices.at(3);
        ASSERT_GT(price, 0);
        // Written to the store behind the running menu, whose label still has the old amount. The
        // purchase ends at 0 only if it reads the balance at the moment of the press.
        game.prefs().SetInt("coins", price);

        // The hand is still locked, so this only views it and offers both ways to get it, by coins
        // or by an ad.
        menu->HandSelect(3);
        EXPECT_TRUE(menu->coinbtn->activeSelf());
        EXPECT_TRUE(menu->adbtn->activeSelf());
        EXPECT_EQ(menu->SkinPrice->text, std::to_string(price));

        menu->OnCoinSelect();
        EXPECT_EQ(game.prefs().GetInt("coins", -1), 0);
        EXPECT_EQ(game.prefs().GetInt("Hand3"), 1);
        EXPECT_EQ(menu->Coins->text, "0");
        EXPECT_FALSE(Locked(game.engine(), 3));
        EXPECT_FALSE(menu->coinbtn->activeSelf());
        EXPECT_FALSE(menu->adbtn->activeSelf());
        // Bought is not worn: the selection stays until the hand is chosen again.
        EXPECT_EQ(GameManager::Instance().HandSelected, 0);
        EXPECT_EQ(game.prefs().GetInt("HandSelected"), 0);
        EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(0));

        // A stray press on the (hidden) buy button of an owned hand charges nothing.
        game.prefs().SetInt("coins", price);
        menu->OnCoinSelect();
        EXPECT_EQ(game.prefs().GetInt("coins"), price);
        // Takes the extra coins away again, so that the balance after the restart is the 0 left by
        // the purchase.
        game.prefs().SetInt("coins", 0);

        // The same call as before the purchase, but the hand is now owned, so it is selected,
        // saved and worn, and no offer appears.
        menu->HandSelect(3);
        EXPECT_EQ(GameManager::Instance().HandSelected, 3);
        EXPECT_EQ(game.prefs().GetInt("HandSelected"), 3);
        EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(3));
        EXPECT_FALSE(menu->coinbtn->activeSelf());
    }
    // Destroys the game and opens another on the same data directory. The menu pointer belongs to
    // the old game and must not be used from here on, hence the fresh OnCamera lookups below.
    game.Reopen();
    game.Start();
    EXPECT_EQ(game.prefs().GetInt("coins", -1), 0);
    EXPECT_FALSE(Locked(game.engine(), 3));
    EXPECT_EQ(game.OnCamera<MainMenu>()->Coins->text, "0");
    EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(3));
}

TEST(MainMenu, OneCoinShortReplaysTheNoticeFromItsStartAndChangesNothing) {
    MenuGame game("short");
    game.Start();
    auto* menu = game.OnCamera<MainMenu>();
    const int price = menu->skinprices.at(4);
    // One below the price is the nearest balance that must be refused; the test before covers the
    // nearest one that is accepted.
    game.prefs().SetInt("coins", price - 1);
    menu->HandSelect(4);

    menu->OnCoinSelect();
    ASSERT_TRUE(menu->notenough->activeSelf());
    // Lets the notice play on for a second, to past 0.9, so that the second press has something to
    // rewind. No frame runs between that press and the check, so the time must already be back
    // near 0.
    game.engine().RunFor(1.0f);
    auto* animator = menu->notenough->GetComponent<Animator>();
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo().time, 0.9f);
    menu->OnCoinSelect();
    EXPECT_LT(animator->GetCurrentAnimatorStateInfo().time, 0.05f);

    EXPECT_EQ(game.prefs().GetInt("coins"), price - 1);
    // A hand that is not owned has no key at all, so a refused purchase must not write even a 0.
    EXPECT_FALSE(game.prefs().HasKey("Hand4"));
    EXPECT_TRUE(Locked(game.engine(), 4));
    EXPECT_TRUE(menu->coinbtn->activeSelf());
}

TEST(MainMenu, ALockedHandIsPreviewedButNotWorn) {
    MenuGame game("preview");
    game.Start();
    auto* menu = game.OnCamera<MainMenu>();
    // Nothing but hand 0 is owned on a first run, so hand 5 goes to the Preview character while
    // the Wearer, the shared selection and the stored one all stay at 0.
    menu->HandSelect(5);

    EXPECT_EQ(Worn(game.engine(), "Preview"), Head(5));
    EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(0));
    EXPECT_EQ(GameManager::Instance().HandSelected, 0);
    EXPECT_EQ(game.prefs().GetInt("HandSelected"), 0);
    EXPECT_EQ(menu->temp, 5);
    // The highlight follows the viewed hand.
    EXPECT_TRUE(Highlighted(game.engine(), 5));
    EXPECT_FALSE(Highlighted(game.engine(), 0));

    menu->HandSelect(2);
    EXPECT_FALSE(Highlighted(game.engine(), 5));
    EXPECT_TRUE(Highlighted(game.engine(), 2));
}

TEST(MainMenu, TheAdRewardUnlocksAndSelectsTheViewedHandAndRequestsPauseForASecondAndAHalf) {
    MenuGame game("rewarded");
    game.Start();
    auto* menu = game.OnCamera<MainMenu>();
    menu->HandSelect(9);
    // Acts on the hand viewed last, which is why the caller is taken from button 9.
    menu->OnSelectionBtn();
    auto* caller = HandButton(game.engine(), 9).GetComponent<RewardedVideoAdCaller>();
    EXPECT_TRUE(caller->checkclick);
    EXPECT_FALSE(game.prefs().HasKey("Hand9"));  // nothing before the reward
    // The two runs bracket the 1.5 seconds: the flag is still set at 1.4 and cleared by 1.6.
    game.engine().RunFor(1.4f);
    EXPECT_TRUE(caller->checkclick);
    game.engine().RunFor(0.2f);
    EXPECT_FALSE(caller->checkclick);

    caller->VideoWatches();  // what the ads manager runs once the reward is earned
    EXPECT_EQ(game.prefs().GetInt("Hand9"), 1);
    EXPECT_FALSE(Locked(game.engine(), 9));
    // Unlike a coin purchase, which leaves the selection alone, the reward also selects the hand
    // and puts it on.
    EXPECT_EQ(GameManager::Instance().HandSelected, 9);
    EXPECT_EQ(game.prefs().GetInt("HandSelected"), 9);
    EXPECT_EQ(Worn(game.engine(), "Wearer"), Head(9));
    EXPECT_FALSE(menu->adbtn->activeSelf());
}

TEST(MainMenu, AHandRewardArrivingAfterTheMenuHasGoneStillOwnsTheHand) {
    MenuGame game("late-reward");
    game.Start();
    auto* menu = game.OnCamera<MainMenu>();
    menu->HandSelect(9);
    menu->OnSelectionBtn();
    // Fetched before the scene changes and used after it: the ads manager outlives the menu and
    // keeps the pending reward.
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    game.engine().LoadScene("GamePlay");
    game.engine().Tick(Game::kHeadlessFrame);
    game.engine().Tick(Game::kHeadlessFrame);
    // Searches inactive objects too, so the reward below really arrives with no caller left in the
    // scene. All it can leave behind is the stored ownership.
    ASSERT_EQ(game.engine().FindObjectOfType<RewardedVideoAdCaller>(true), nullptr);
    LogCapture log;
    ads->InvokeReward();  // the earned reward, a minute late
    EXPECT_EQ(game.prefs().GetInt("Hand9"), 1);
    EXPECT_TRUE(log.Contains("hand 9 is owned now"));
}

TEST(MainMenu, ThePolicyButtonOpensTheKitsOneAddress) {
    std::ifstream file(AssetsDir() / "prefabs/kit.json");
    // Reads the expected address from the kit's own asset, so the test holds no copy of it. The
    // lookup depends on the kit being the first component in the file.
    const std::string address =
        nlohmann::json::parse(file)["components"][0]["fields"]["PrivacyPolicy"];
    ASSERT_FALSE(address.empty());
    MenuGame game("policy");
    game.Start();
    std::vector<std::string> opened;
    // Records the address instead of opening a browser. The view is copied into a string because
    // it need not outlive the call, and returning true reports the link as opened.
    game.engine().device().SetUrlOpener([&opened](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    auto* button = game.engine().Find("Canvas/PolicyButton")->GetComponent<Button>();
    ASSERT_TRUE(button->Press());
    button->Release(true);
    EXPECT_EQ(opened, std::vector<std::string>{address});
}

// A menu that survives its own Play, so a second press could load the level again.
nlohmann::json SurvivingMenu() {
    return nlohmann::json::parse(R"([
      {"name": "Menu", "dontDestroyOnLoad": true, "components": [{"type": "MainMenu"}]}])");
}

TEST(MainMenu, PlayPressedTwiceLoadsTheLevelOnce) {
    FlowWorld world;
    world.Build("0.Main Menu", SurvivingMenu());
    world.Frames(1);
    auto* menu = world.Find<MainMenu>("Menu");
    // Two presses within one frame, before the requested load has run. The later press, after
    // onselection, comes once the level has been loaded and must not load it again either.
    menu->OnPlayClicked();
    menu->OnPlayClicked();
    world.Frames(1);
    menu->onselection();
    menu->OnPlayClicked();
    world.Frames(1);
    EXPECT_EQ(world.LoadsOf("GamePlay"), 1);
    // Equal to the count for GamePlay, so no other scene was loaded on the way.
    EXPECT_EQ(world.TotalLoads(), 1);
}

TEST(MainMenu, ALevelIsPlayedOnlyWhenUnlockedAndTheStoredLevelStays) {
    FlowWorld world;
    world.Build("0.Main Menu", SurvivingMenu());
    world.Frames(1);
    auto* menu = world.Find<MainMenu>("Menu");
    // Level1 is not stored yet, so the level counts as locked: nothing loads and the shared
    // selection stays at 0.
    menu->LevelSelect(1);
    world.Frames(1);
    EXPECT_EQ(world.TotalLoads(), 0);
    EXPECT_EQ(GameManager::Instance().LevelSelected, 0);

    world.engine->prefs().SetInt("Level1", 1);
    menu->LevelSelect(1);
    world.Frames(1);
    EXPECT_EQ(world.LoadsOf("GamePlay"), 1);
    EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
    // Level is the key the shared selection is read from at startup, as the restart test shows.
    // Picking a level by hand changes the selection for this run only.
    EXPECT_FALSE(world.engine->prefs().HasKey("Level"));
}

}  // namespace
}  // namespace lh::test
