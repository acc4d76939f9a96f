// The level controller: level start, coins, the end panels, the rewards paid through a real
// rewarded ad on the simulators, the click guard and the advance to the next level.

#include <gtest/gtest.h>

#include "flow/PrefKeys.hpp"
#include "flow/level/LevelFixture.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using sdk::gameanalytics::ProgressionStatus;
using sdk::sim::SimFormat;
using test::LevelFixture;
using test::LevelWorld;
using Event = test::ProgressionRecorder::Event;

// A level world with the kit started and a build list whose scene 2 only counts its loads.
struct MainWorld {
    // The comma expression runs Start once world and gameplayLoads are initialised and before
    // LevelFixture is built, so the kit is in place before the level objects. Members are
    // initialised in declaration order, so level must stay declared last: placed above
    // gameplayLoads, Start would touch a counter whose initialiser had yet to run.
    explicit MainWorld(std::function<void(sdk::sim::SimSettings&)> tune = {})
        : world(std::move(tune)), level((Start(), world)) {
        // The sums in the tests start from this balance: 120 plus three coins of 10 gives 150, and
        // doubled 180. It is read later, so a test may still overwrite it before the first frame.
        world.prefs.SetInt(PrefKeys::kCoins, 120);
    }
    // ASSERT_EQ needs a function returning void, which is why this is not in the constructor. A
    // failed assertion leaves Start only; the construction of the world goes on.
    void Start() {
        // One lambda serves the three entries, so the counter rises for a load of any of them. It
        // captures this, so a MainWorld must stay where it was built.
        auto scene = [this](Engine&) {
            ++gameplayLoads;
            return std::string();
        };
        world.engine->SetBuildList(
            {{"Startup", scene}, {"0.Main Menu", scene}, {"GamePlay", scene}});
        nlohmann::json kit = {{"prefab", "prefabs/kit.json"}, {"name", "AdsManager"}};
        ASSERT_EQ(SceneLoader::Of(*world.engine).BuildObjects(nlohmann::json::array({kit}), "kit"),
                  "");
        world.Run(6.0f);  // both networks started and their first ads loaded
        // Loads made during the warm-up are forgotten, so a test can expect exactly one after its
        // own action.
        gameplayLoads = 0;
    }
    int Stored() const { return world.prefs.GetInt(PrefKeys::kCoins, 0); }

    LevelWorld world;
    int gameplayLoads = 0;
    LevelFixture level;
};

TEST(Main, LevelStartActivatesTheSelectedLevelAndFallsBackToLevelZeroOutsideTheList) {
    struct Case {
        int selected;
        int activeLevel;
        const char* label;
        bool warned;
    };
    // With three levels the valid indices are 0 to 2, so -1 and 3 are the nearest values outside
    // on either side, and 42 is one far off.
    for (const Case& c :
         {Case{1, 1, "Level 2", false}, Case{0, 0, "Level 1", false}, Case{-1, 0, "Level 1", true},
          Case{3, 0, "Level 1", true}, Case{42, 0, "Level 1", true}}) {
        SCOPED_TRACE(c.selected);
        MainWorld w;
        // The selection has to be in place before the first frame, because that is when the
        // controller picks its level.
        GameManager::Instance().LevelSelected = c.selected;
        LogCapture log;
        w.world.Frame();
        for (int i = 0; i < LevelFixture::kLevels; ++i)
            EXPECT_EQ(w.level.levels[i]->activeSelf(), i == c.activeLevel) << "level " << i;
        // The label counts from one while the index and the analytics name count from zero: index
        // 1 shows "Level 2" but reports "Level_1".
        EXPECT_EQ(w.level.lvltxt->text, c.label);
        EXPECT_EQ(w.level.txt->text, "120");
        // The fallback is written back too: a selection of 42 reads 0 after the start, so later
        // steps work from a valid index.
        EXPECT_EQ(GameManager::Instance().LevelSelected, c.activeLevel);
        // Comparing with the flag checks both directions: the warning must appear for a bad index
        // and be absent for a good one.
        EXPECT_EQ(log.Contains("stored level index " + std::to_string(c.selected) +
                               " is outside Levels (3 levels); starting level 0"),
                  c.warned);
        ASSERT_FALSE(w.world.analytics.events.empty());
        EXPECT_EQ(
            w.world.analytics.events.back(),
            (Event{ProgressionStatus::Start, "Level_" + std::to_string(c.activeLevel), "_Start"}));
    }
}

TEST(Main, AFailOpensTheRevivePanelAndHidesTheCharacter) {
    MainWorld w;
    w.world.Frame();
    // Each call is worth 10 coins, hence 30 after three.
    for (int i = 0; i < 3; ++i) w.level.main->OnCoins();
    EXPECT_EQ(w.level.main->coinsCounter, 30);
    EXPECT_EQ(w.level.cointxt->text, "30");

    w.level.main->OnLevelFail();
    EXPECT_TRUE(w.level.main->isover);
    EXPECT_FALSE(w.level.pausbtn->activeSelf());
    EXPECT_FALSE(w.level.playerObject->activeSelf());
    EXPECT_TRUE(w.level.revivepannel->activeSelf());
    // The balance text sits in a hidden badge, as in the gameplay scene.
    EXPECT_TRUE(w.level.txt->gameObject().activeInHierarchy());
    EXPECT_EQ(w.level.txt->text, "120");
    EXPECT_EQ(w.world.analytics.events.back(),
              (Event{ProgressionStatus::Fail, "Level_0", "Failed"}));
    EXPECT_TRUE(w.level.sounds->effectSource->isPlaying());
    // The 30 coins of the attempt are not added to the stored balance by a fail; they stay in
    // coinsCounter.
    EXPECT_EQ(w.Stored(), 120);

    // A revive closes the panels and the balance with them.
    w.level.main->currentreward = Main::kRewardRevive;
    // foradmob pays whatever currentreward names, so setting the code and calling it directly
    // tests the payout without showing an ad.
    w.level.main->foradmob();
    EXPECT_FALSE(w.level.revivepannel->activeSelf());
    EXPECT_FALSE(w.level.txt->gameObject().activeInHierarchy());
}

TEST(Main, AWinStoresTheBalanceItShowsAndUnlocksTheNextLevelAtOnce) {
    struct Case {
        int level, next;
    };
    // The second case starts on the last of three levels, where the next one wraps round to level
    // 0.
    for (const Case& c : {Case{0, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.level);
        MainWorld w;
        GameManager::Instance().LevelSelected = c.level;
        // Set beforehand so that the check after the retry proves the flag was cleared and not
        // merely never set.
        GameManager::Instance().HasCheckpoint = true;
        w.world.Frame();
        for (int i = 0; i < 3; ++i) w.level.main->OnCoins();
        w.level.main->OnLevelWin();
        EXPECT_FALSE(w.level.levels[c.level]->activeSelf());
        EXPECT_TRUE(w.level.winpannel->activeSelf());
        EXPECT_TRUE(w.level.main->isover);
        EXPECT_FALSE(w.level.playerObject->activeSelf());
        EXPECT_EQ(w.level.adtxt->text, "+30");
        EXPECT_EQ(w.level.txt->text, "150");
        EXPECT_TRUE(w.level.txt->gameObject().activeInHierarchy());
        // Stored before any button is pressed, so whichever button leaves the panel keeps it.
        EXPECT_EQ(w.Stored(), 150);
        // The default of -1 keeps a missing key apart from a stored level 0, which is the expected
        // value in the wrapping case.
        EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::kLevel, -1), c.next);
        EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::LevelKey(c.next), 0), 1);
        // The win stores the next level in the preferences but leaves the selection in memory
        // alone, so a retry from the panel replays the level just won.
        EXPECT_EQ(GameManager::Instance().LevelSelected, c.level) << "advanced only by Next";
        EXPECT_EQ(w.world.analytics.events.back(),
                  (Event{ProgressionStatus::Complete, "Level_" + std::to_string(c.level),
                         "Completed"}));
        // The interstitial is not looked for until a frame has passed after the win; the count
        // also shows that the win asked for just one.
        w.world.Frame();
        EXPECT_EQ(w.world.fullScreen.Count(SimFormat::Interstitial), 1);

        // The retry takes effect with the following frame, which is why one is run before the
        // loads are counted.
        w.level.main->OnReloadSimp();
        w.world.Frame();
        EXPECT_EQ(w.gameplayLoads, 1);
        EXPECT_EQ(w.Stored(), 150) << "a retry neither drops nor adds the coins";
        EXPECT_FALSE(GameManager::Instance().HasCheckpoint);
    }
}

TEST(Main, ARetryWithoutAWinDropsTheAttemptsCoins) {
    MainWorld w;
    w.world.Frame();
    for (int i = 0; i < 3; ++i) w.level.main->OnCoins();
    w.level.main->OnLevelFail();
    w.level.main->OnReloadSimp();
    w.world.Frame();
    EXPECT_EQ(w.Stored(), 120);
    // The next level is stored by a win or by Next, so after a fail and a retry the key must not
    // exist at all.
    EXPECT_FALSE(w.world.prefs.HasKey(PrefKeys::kLevel));
}

TEST(Main, TheAttemptsCoinsAreStoredOnceWhetherDoubledOrNot) {
    struct Case {
        const char* name;
        bool doubled;
        int afterReward;  // stored balance once the double-coins reward has paid
        int afterNext;    // stored balance after Next
    };
    // From 120 with 30 collected, the win stores 150. The reward adds the same 30 once more,
    // giving 180, and Next must leave either figure unchanged.
    for (const Case& c :
         {Case{"Next alone", false, 150, 150}, Case{"double, then Next", true, 180, 180}}) {
        SCOPED_TRACE(c.name);
        MainWorld w;
        w.world.Frame();
        for (int i = 0; i < 3; ++i) w.level.main->OnCoins();
        w.level.main->OnLevelWin();
        w.world.Run(8.0f);  // the interstitial after the win closes
        if (c.doubled) {
            // This takes the whole route of request, rewarded ad and payout on the simulators, and
            // the 12 seconds leave room for the ad to run and close.
            w.level.main->WatchRewardedVideo(Main::kRewardCoins);
            w.world.Run(12.0f);
            EXPECT_EQ(w.world.fullScreen.Count(SimFormat::Rewarded), 1);
            EXPECT_EQ(w.level.txt->text, "180");
            // The parent of the text is the offer object, which goes once the reward is paid. The
            // win panel around it is not what is checked here.
            EXPECT_FALSE(w.level.adtxt->gameObject().parent()->activeSelf());
            // A second payout of the same reward doubles nothing more.
            w.level.main->foradmob();
        }
        EXPECT_EQ(w.Stored(), c.afterReward);
        // Next adds nothing of its own, because the coins were stored by the win. Adding them here
        // as well would give 180 without the reward and 210 with it.
        w.level.main->OnLoadNext();
        EXPECT_EQ(w.Stored(), c.afterNext);
        w.world.Frame();
        EXPECT_EQ(w.gameplayLoads, 1);
    }
}

// Rewards that arrive a minute after their ad closed, as late SDK events do.
void LateRewards(sdk::sim::SimSettings& settings) {
    // Both networks get the same delay, so the result does not depend on which of them serves the
    // ad.
    for (sdk::sim::AdFormatSettings* rewarded : {&settings.max.rewarded, &settings.admob.rewarded}) {
        rewarded->faults.rewardAfterClose = 1;
        rewarded->rewardGap = 60;
    }
}

TEST(Main, ADoubleCoinsRewardArrivingAfterNextIsStillPaidOnce) {
    // The function is applied to the settings before the simulators are created from them, so the
    // delay holds from the first ad on.
    MainWorld w(LateRewards);
    w.world.Frame();
    for (int i = 0; i < 3; ++i) w.level.main->OnCoins();
    w.level.main->OnLevelWin();
    w.world.Run(8.0f);
    w.level.main->WatchRewardedVideo(Main::kRewardCoins);
    w.world.Run(10.0f);  // the ad has closed after its 5 s; its reward is still on its way
    EXPECT_EQ(w.world.fullScreen.Count(SimFormat::Rewarded), 1);
    // At this point the balance holds the win alone; the second 30 is still owed.
    EXPECT_EQ(w.Stored(), 150);
    w.level.main->OnLoadNext();
    w.world.Frame();
    ASSERT_EQ(w.gameplayLoads, 1);
    // The scene has been replaced by now, so from here the test reads the store and the log and
    // leaves the level objects alone.
    LogCapture log;
    // The reward is due about 65 seconds after the request, 5 for the ad and 60 for the gap. The
    // 10 already run and these 70 reach past it.
    w.world.Run(70.0f);  // the reward comes a minute after the close
    EXPECT_EQ(w.Stored(), 180) << "the second half of the doubled coins";
    EXPECT_TRUE(log.Contains("double-coins reward came after its panel had gone"));
    // Extra time after the payment would reveal a second one.
    w.world.Run(5.0f);
    EXPECT_EQ(w.Stored(), 180);
}

TEST(Main, CoinSumsStopAtTheLargestBalanceAndSaySo) {
    MainWorld w;
    // Replaces the 120 set by MainWorld. There is room for 47 more before the limit of a 32-bit
    // int, 2147483647.
    w.world.prefs.SetInt(PrefKeys::kCoins, 2147483600);
    w.world.Frame();
    // 17 coins make 170. Of these 47 fit and 123 are dropped, which are the figures the log must
    // name.
    for (int i = 0; i < 17; ++i) w.level.main->OnCoins();
    LogCapture log;
    w.level.main->OnLevelWin();
    EXPECT_EQ(w.Stored(), 2147483647);
    EXPECT_EQ(w.level.txt->text, "2147483647");
    EXPECT_TRUE(log.Contains("coins 2147483600 + 170 is past the largest storable balance"));
    EXPECT_TRUE(log.Contains("123 coins are not kept"));
    w.world.Run(8.0f);
    // Doubling at the limit must leave the balance there and not wrap it to a negative number.
    w.level.main->WatchRewardedVideo(Main::kRewardCoins);
    w.world.Run(12.0f);
    EXPECT_EQ(w.Stored(), 2147483647);
    EXPECT_EQ(w.level.txt->text, "2147483647");
}

TEST(Main, TwoPressesWithinTheGuardMakeOneRequest) {
    MainWorld w;
    w.world.Frame();
    w.level.main->WatchRewardedVideo(Main::kRewardRevive);
    // The first press has raised the guard, so this one must not even change currentreward;
    // otherwise the ad asked for as a revive would pay coins.
    w.level.main->WatchRewardedVideo(Main::kRewardCoins);
    EXPECT_EQ(w.level.main->currentreward, Main::kRewardRevive);
    // The two runs bracket the length of the guard: still closed 1.4 seconds after the first
    // press, open again by 1.6.
    w.world.Run(1.4f);
    w.level.main->WatchRewardedVideo(Main::kRewardCoins);
    EXPECT_EQ(w.level.main->currentreward, Main::kRewardRevive);
    w.world.Run(0.2f);
    EXPECT_FALSE(w.level.main->isclicked);
    // Long enough for the ad to be shown. A count of one means that neither refused press was kept
    // and served later.
    w.world.Run(12.0f);
    EXPECT_EQ(w.world.fullScreen.Count(SimFormat::Rewarded), 1);
}

TEST(Main, NextAdvancesAndWrapsPastTheLastLevel) {
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.from);
        MainWorld w;
        GameManager::Instance().LevelSelected = c.from;
        GameManager::Instance().HasCheckpoint = true;
        w.world.Frame();
        // Called without a win first: Next by itself advances the selection, stores and unlocks
        // the level, and clears the checkpoint.
        w.level.main->OnLoadNext();
        EXPECT_EQ(GameManager::Instance().LevelSelected, c.to);
        EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::kLevel, -1), c.to);
        EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::LevelKey(c.to), 0), 1);
        EXPECT_FALSE(GameManager::Instance().HasCheckpoint);
        // The selection and the preferences change inside the call, while the load is looked for
        // after the next frame.
        w.world.Frame();
        EXPECT_EQ(w.gameplayLoads, 1);
    }
}

TEST(Main, TheHandRewardOwnsAndWearsTheHandWithoutStoringTheSelection) {
    MainWorld w;
    // The stored hand differs from the rewarded one, 2 against 4, so the checks can tell the hand
    // being worn from the hand remembered in the preferences.
    w.world.prefs.SetInt(PrefKeys::kHandSelected, 2);
    w.world.Frame();
    // tempskin carries the index of the hand on offer; the payout uses it for the ownership key,
    // the worn hand and the event name.
    w.level.main->tempskin = 4;
    w.level.adpannel->SetActive(true);
    w.level.main->currentreward = Main::kRewardSkinUnlock;
    w.level.main->foradmob();
    EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::HandKey(4), 0), 1);
    EXPECT_EQ(GameManager::Instance().HandSelected, 4);
    EXPECT_EQ(w.world.prefs.GetInt(PrefKeys::kHandSelected, -1), 2);
    EXPECT_FALSE(w.level.pickup->activeSelf());
    EXPECT_FALSE(w.level.adpannel->activeSelf());
    EXPECT_EQ(w.world.analytics.events.back(),
              (Event{ProgressionStatus::Complete, "Skin_4", "_Unlocked"}));

    // An unknown code pays nothing.
    const auto events = w.world.analytics.events.size();
    // The hand reward above recorded an event, so an unchanged count shows that this code did not
    // reach that payout.
    w.level.main->currentreward = 7;
    w.level.main->foradmob();
    EXPECT_EQ(w.world.analytics.events.size(), events);
}

TEST(Main, DecliningTheHandOfferHidesThePickupOnly) {
    MainWorld w;
    w.world.Frame();
    w.level.adpannel->SetActive(true);
    // The panel was opened by hand just before and is still active afterwards, so closing it is
    // not part of this call.
    w.level.main->nothanksad();
    EXPECT_FALSE(w.level.pickup->activeSelf());
    EXPECT_TRUE(w.level.adpannel->activeSelf());
}

}  // namespace
}  // namespace lh
