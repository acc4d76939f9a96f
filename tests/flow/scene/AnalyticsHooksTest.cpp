/*
 * Drives the analytics, Firebase and banner components through a FlowWorld whose fake services
 * record each call and answer when told to. A test sets the fake's reply and the new-user flag,
 * adds the component, advances the engine by ticks or seconds, and compares the recorded calls,
 * stored values and log lines. The order matters: flags and replies have to be in place before the
 * tick that reads them. Shared instances are followed across scene loads and, for Firebase, beyond
 * the destruction of their object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "flow/Analytics.hpp"
#include "flow/ForBigBanner.hpp"
#include "flow/GameLaunch.hpp"
#include "flow/firebasecall.hpp"
#include "flow/scene/FlowTestWorld.hpp"

namespace lh::test {
namespace {

using sdk::firebase::DependencyStatus;

// The engine owns the component. A second one is removed with its object at the next tick, so a
// reference to that copy must not be kept.
Analytics& AddAnalytics(FlowWorld& world, const char* name = "Analytics") {
    return world.engine->CreateObject(name).AddComponent<Analytics>();
}

// --- Analytics: the A/B read ------------------------------------------------------------------

struct VariantCase {
    std::optional<std::string> remote;  // empty: no value, the default "a" comes back
    int levelChange;
    const char* valSt;
};

class AbRead : public ::testing::TestWithParam<VariantCase> {};

TEST_P(AbRead, OnlyExactlyBIsVariantOne) {
    FlowWorld world;
    world.engine->NewScene("Startup");
    // The read is made for new users only, and the flag is looked at in the tick below, so it has
    // to be true by then.
    Analytics::isNewUser() = true;
    world.analytics.value = GetParam().remote;
    Analytics& analytics = AddAnalytics(world);
    // A marker value: it shows whether the answer was written to valSt or, as with the empty
    // answer, left what was there.
    analytics.valSt = "before";
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_EQ(world.analytics.updateTimes.size(), 1u);
    EXPECT_EQ(world.engine->prefs().GetInt("LevelChange", -1), GetParam().levelChange);
    EXPECT_EQ(analytics.valSt, GetParam().valSt);
}

// The near misses of "b" all store 0, but they reach valSt exactly as sent, with neither case nor
// spaces altered.
INSTANTIATE_TEST_SUITE_P(Values, AbRead,
                         ::testing::Values(VariantCase{"b", 1, "b"},
                                           VariantCase{std::nullopt, 0, "a"},
                                           VariantCase{"B", 0, "B"}, VariantCase{" b", 0, " b"},
                                           VariantCase{"bb", 0, "bb"},
                                           // An empty value stores 0 and keeps the previous valSt.
                                           VariantCase{"", 0, "before"}));

TEST(AbRead, NeverReadyTriesFourTimesTwoSecondsApartThenStoresZero) {
    FlowWorld world;
    world.engine->NewScene("Startup");
    // 0 means the service never becomes ready, whatever the number of updates; the next test uses
    // 3 for ready at the third.
    world.analytics.readyFromUpdate = 0;
    Analytics::isNewUser() = true;
    Analytics& analytics = AddAnalytics(world);
    // Just short of 6 seconds: the tries at 0, 2 and 4 have failed and the fourth is still to
    // come. The further 2 seconds take the run to about 7.9, past the fourth try and the moment of
    // giving up.
    world.Run(5.9f);
    EXPECT_FALSE(world.engine->prefs().HasKey("LevelChange")) << "nothing while retries remain";
    world.Run(2.0f);
    ASSERT_EQ(world.analytics.updateTimes.size(), 4u);
    // Offsets from the first try. A wait can end only on a frame, hence the tolerance of two
    // frames.
    const double expected[] = {0, 2, 4, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(world.analytics.updateTimes[i] - world.analytics.updateTimes[0], expected[i],
                    2 * FlowWorld::kFrame);
    // Counts the repeats and not the first try, so four updates make 3.
    EXPECT_EQ(analytics.rulesRecallTime, 3);
    EXPECT_EQ(world.engine->prefs().GetInt("LevelChange", -1), 0);
    world.Run(4);
    EXPECT_EQ(world.analytics.updateTimes.size(), 4u);
}

TEST(AbRead, ReadyOnTheThirdTryReadsThenAndSurvivesTheSceneChange) {
    FlowWorld world;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    world.analytics.readyFromUpdate = 3;
    world.analytics.value = "b";
    Analytics::isNewUser() = true;
    AddAnalytics(world);
    world.Run(1);
    // The scene changes during the first wait. The component and its pending retry must live on: 1
    // second before the load and 3.1 after make 4.1, just past the third try at 4 seconds.
    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));  // the intro is over
    world.Run(3.1f);
    EXPECT_EQ(world.analytics.updateTimes.size(), 3u);
    EXPECT_EQ(world.engine->prefs().GetInt("LevelChange", -1), 1);
    EXPECT_EQ(Analytics::inst()->valSt, "b");
}

TEST(AbRead, AnErrorWhileReadingIsLoggedAndStoresZero) {
    FlowWorld world;
    world.engine->NewScene("Startup");
    world.analytics.throwOnRead = true;
    // Stored as 1 beforehand, so the 0 expected at the end must have been written by the error
    // path and is not simply a value left over.
    world.engine->prefs().SetInt("LevelChange", 1);
    Analytics::isNewUser() = true;
    LogCapture log;
    AddAnalytics(world);
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_TRUE(log.Contains("Remoteconfig exception=>config broken"));
    EXPECT_EQ(world.engine->prefs().GetInt("LevelChange", -1), 0);
}

TEST(Analytics, FirstInstanceStaysAndStartsGameAnalyticsOnceAndReadsOnlyForANewUser) {
    FlowWorld world;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    Analytics& first = AddAnalytics(world);
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_TRUE(world.analytics.updateTimes.empty()) << "isNewUser starts false";
    AddAnalytics(world, "Copy");
    world.engine->Tick(FlowWorld::kFrame);
    // The later instance gives way together with its whole object, and the start count of 1 below
    // shows that it did not start the service a second time on its way out.
    EXPECT_EQ(world.engine->Find("Copy"), nullptr);
    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));
    EXPECT_EQ(Analytics::inst(), &first);
    EXPECT_EQ(world.analytics.initializeCalls, 1);
}

// --- firebasecall -----------------------------------------------------------------------------

TEST(Firebasecall, EventBeforeTheAnswerIsLoggedButNotSentAndAfterItIsSent) {
    FlowWorld world;
    ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
    LogCapture log;
    auto& call = world.engine->CreateObject("Firebase").AddComponent<firebasecall>();
    // The dependency check goes out while the component is being added, before any tick.
    EXPECT_EQ(world.firebase.checks, 1);
    call.Event("menu_open");
    EXPECT_TRUE(log.Contains("menu_open"));
    EXPECT_TRUE(world.firebase.calls.empty());

    // Answering only hands the result over. The component takes it up in the next Tick, so
    // `firebaseInitialized` is still false in between.
    world.firebase.Answer(DependencyStatus::Available);
    EXPECT_FALSE(call.firebaseInitialized) << "the answer waits for the main thread";
    world.engine->Tick(FlowWorld::kFrame);
    ASSERT_TRUE(call.firebaseInitialized);
    EXPECT_EQ(call.dependencyStatus, DependencyStatus::Available);
    // The whole list is compared, so both the order of the set-up and the absence of the early
    // "menu_open" are checked: an event logged before the answer is not sent later.
    EXPECT_EQ(world.firebase.calls,
              (std::vector<std::string>{"Collection on", "UserProperty sign_up_method=Google",
                                        "DefaultInstance", "Event level_start"}));
    EXPECT_TRUE(log.Contains("Enabling data collection."));
    EXPECT_TRUE(log.Contains("Set user properties."));

    call.Event("menu_open");
    EXPECT_EQ(world.firebase.calls.back(), "Event menu_open");
    ASSERT_TRUE(world.engine->LoadSceneNow("0.Main Menu"));
    EXPECT_EQ(firebasecall::Instance(), &call) << "survives scene loads";
}

TEST(Firebasecall, UnavailableDependenciesLogTheStatusAndDropEveryEvent) {
    FlowWorld world;
    world.engine->NewScene("Startup");
    LogCapture log;
    auto& call = world.engine->CreateObject("Firebase").AddComponent<firebasecall>();
    world.firebase.Answer(DependencyStatus::UnavailableUpdaterequired);
    world.engine->Tick(FlowWorld::kFrame);
    EXPECT_EQ(call.dependencyStatus, DependencyStatus::UnavailableUpdaterequired);
    EXPECT_TRUE(
        log.Contains("Could not resolve all Firebase dependencies: UnavailableUpdaterequired"));
    call.Event("level_win");
    world.Run(1);
    EXPECT_TRUE(world.firebase.calls.empty());
    // One second of frames has passed since the bad answer, and still only the original check is
    // on record.
    EXPECT_EQ(world.firebase.checks, 1) << "a failed check is not retried";
}

TEST(Firebasecall, ASecondInstanceStaysButTheFirstIsShared) {
    FlowWorld world;
    world.engine->NewScene("Startup");
    auto& first = world.engine->CreateObject("A").AddComponent<firebasecall>();
    world.engine->CreateObject("B").AddComponent<firebasecall>();
    world.engine->Tick(FlowWorld::kFrame);
    // Unlike a second Analytics, a second firebasecall keeps its object; it just does not become
    // the shared instance.
    EXPECT_NE(world.engine->Find("B"), nullptr);
    EXPECT_EQ(firebasecall::Instance(), &first);
    world.engine->Destroy(first.gameObject());
    world.engine->Tick(FlowWorld::kFrame);
    // An answer that arrives after its object went is dropped, not run on a gone behaviour.
    world.firebase.Answer(DependencyStatus::Available);
    world.engine->Tick(FlowWorld::kFrame);
    // B is still in the scene but does not move up when the first one goes. The shared pointer
    // stays null until a new component is created and claims it, as C does next.
    EXPECT_EQ(firebasecall::Instance(), nullptr);
    auto& third = world.engine->CreateObject("C").AddComponent<firebasecall>();
    EXPECT_EQ(firebasecall::Instance(), &third);
}

// --- the launch -------------------------------------------------------------------------------

TEST(GameLaunch, NewUserOnlyBeforeTheMenuEverSeededAndTheKitFirebaseStartsOncePerRun) {
    for (bool seeded : {false, true}) {
        FlowWorld world;
        // The value is 0 on purpose: that the key exists is what marks a returning user, not how
        // many coins it holds.
        if (seeded) world.engine->prefs().SetInt("coins", 0);
        // Analytics stands first in the scene, yet its read depends on the flag GameLaunch sets.
        // The launch must therefore set it before Analytics starts its read within the first tick,
        // or a new user would get no read.
        world.builders["Startup"] = [](Engine& e) {
            e.CreateObject("Analytics").AddComponent<Analytics>();
            e.CreateObject("Launch").AddComponent<GameLaunch>();  // after it in the scene
        };
        ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));
        world.engine->Tick(FlowWorld::kFrame);
        EXPECT_EQ(Analytics::isNewUser(), !seeded);
        EXPECT_EQ(world.analytics.updateTimes.size(), seeded ? 0u : 1u) << "A/B read";
        EXPECT_EQ(world.firebase.checks, 1);
        world.firebase.Answer(DependencyStatus::Available);
        // True right after the answer, with no tick in between, unlike firebasecall, which waits
        // for one. The flag is atomic and is read with load().
        EXPECT_TRUE(FirebaseManager::hasInitialized().load());

        // Loading the scene again creates a second GameLaunch, which must find the work done: the
        // check count stays 1.
        ASSERT_TRUE(world.engine->LoadSceneNow("Startup"));  // back(0)
        world.engine->Tick(FlowWorld::kFrame);
        EXPECT_EQ(world.firebase.checks, 1);
        EXPECT_TRUE(FirebaseManager::hasInitialized().load());
    }
}

// --- ForBigBanner -----------------------------------------------------------------------------

TEST(ForBigBanner, AsksForTheMrecWhileItsPanelIsShown) {
    FlowWorld world;
    world.engine->NewScene("GamePlay");
    // A panel without an ads manager just skips.
    GameObject& lonely = world.engine->CreateObject("Lonely");
    // Added while active and then switched off, so both the asking and the taking back run with no
    // ads manager present.
    lonely.AddComponent<ForBigBanner>();
    lonely.SetActive(false);

    auto& ads = world.engine->CreateObject("AdsManager").AddComponent<AdsManager>();
    GameObject& panel = world.engine->CreateObject("Panel");
    // Switched off before the component is added; otherwise adding it would already ask for the
    // MREC and the false expected below could not hold.
    panel.SetActive(false);
    panel.AddComponent<ForBigBanner>();
    EXPECT_FALSE(ads.MrecStatus);
    panel.SetActive(true);
    EXPECT_TRUE(ads.MrecStatus);
    panel.SetActive(false);
    EXPECT_FALSE(ads.MrecStatus);
    Log::SetEnabled(true);  // a release-build ads manager turns the debug lines off
}

}  // namespace
}  // namespace lh::test
