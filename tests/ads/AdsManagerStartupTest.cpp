// The ads manager's life: the one-second start-up sequence on scaled time, the single surviving
// instance, missing adapters, the device report and helpers, and the developer gesture.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/ConsentManager.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/InputState.hpp"
#include "platform/java/RecordingRuntime.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::KitWorld;
using test::WorldOptions;

// A matching entry means the SDK was asked and its answer has not been released yet. Once the
// simulated clock releases the callback the entry is gone, so callers hold that clock before
// relying on the result.
bool Waiting(KitWorld& world, std::string_view what) {
    for (const auto& p : world.Manual().PendingCallbacks())
        if (p.description.find(what) != std::string::npos) return true;
    return false;
}

// Game time at which `seen` first holds, stepping frame by frame up to `until` seconds.
struct Milestones {
    std::map<std::string, double> firstSeen;
    // Only the first sighting is stored, so a condition that later turns false keeps its time. A
    // step that was not seen has no entry at all, which the reader of the map must check first.
    void Check(const std::string& name, bool seen) {
        if (seen && !firstSeen.contains(name)) firstSeen[name] = Time::time();
    }
};

TEST(AdsManagerStartup, StepsRunOneSecondOfGameTimeApart) {
    KitWorld world;
    world.HoldSdkClock(true);  // nothing the SDKs post completes: only the asks are seen
    ASSERT_EQ(world.AddKit(), "");
    Milestones m;
    // The last steps are due at 4 s; the extra half second lets a late one be recorded and
    // reported as late instead of missing.
    while (Time::time() < 4.5) {
        world.Frame();
        m.Check("admob", Waiting(world, "AdMob initialization complete"));
        m.Check("max", Waiting(world, "MAX initialization complete"));
        m.Check("banner", world.Manager().BannerStatus);
        // Requests are counted rather than visible views, because with the SDK clock held no ad
        // can finish loading.
        m.Check("mrec", world.AdmobRequests(SimFormat::Mrec) > 0);
        m.Check("hooks", static_cast<bool>(world.Manager().OnMaxMrecFailed()));
        m.Check("report", world.analytics.dimension01.has_value());
    }
    const std::map<std::string, double> expected = {{"admob", 1}, {"max", 2},   {"banner", 3},
                                                    {"mrec", 4},  {"hooks", 4}, {"report", 4}};
    for (const auto& [step, at] : expected) {
        ASSERT_TRUE(m.firstSeen.contains(step)) << step;
        // Time is summed from frames of 1/60 s, so a step may appear a rounding error early or up
        // to two frames late: for AdMob, between 0.9999 s and about 1.033 s.
        EXPECT_GE(m.firstSeen[step], at - 1e-4) << step;
        EXPECT_LE(m.firstSeen[step], at + 2 * KitWorld::kFrame) << step;
    }
    // Before the first frame: the screen stays awake, the queue and GameAnalytics are started.
    EXPECT_EQ(world.engine->device().SleepTimeout(), Device::kNeverSleep);
    EXPECT_TRUE(ThreadDispatcher::isInitialized());
    EXPECT_EQ(world.analytics.initializeCalls, 1);
    EXPECT_EQ(world.sims->Max().GetConfiguration().sdkKey, "ledgehop-sim-max-sdk-key");
}

TEST(AdsManagerStartup, ALaterInitializeAdNetworksStartsNoNetworkAgain) {
    KitWorld world;
    int admobStarted = 0, maxStarted = 0;
    // The hooks are set before the kit starts because both networks report success during the
    // start-up run.
    AdsManager::OnAdmobInitSuccess() = [&] { ++admobStarted; };
    AdsManager::OnApplovinInitSuccess() = [&] { ++maxStarted; };
    world.StartKit();
    EXPECT_EQ(admobStarted, 1);
    EXPECT_EQ(maxStarted, 1);

    const int rewardedLoads = world.AdmobRequests(sdk::sim::SimFormat::Rewarded);
    world.Manager().Initialize_AdNetworks();  // the splash, after the start-up routine
    // With the clock held, a repeated initialization would stay pending where Waiting can see it;
    // with the clock running it could complete and vanish before the check. The 2.1 s cover both
    // the AdMob step at 1 s and the MAX step at 2 s.
    world.HoldSdkClock(true);
    world.Run(2.1f);
    EXPECT_FALSE(Waiting(world, "AdMob initialization complete"));
    EXPECT_FALSE(Waiting(world, "MAX initialization complete"));
    // Letting the SDKs answer again gives a second start the chance to raise the counters to 2,
    // which the checks below would catch.
    world.HoldSdkClock(false);
    world.Run(5);
    EXPECT_EQ(admobStarted, 1);
    EXPECT_EQ(maxStarted, 1);
    // An unchanged request count shows that the loaded rewarded ad was neither thrown away nor
    // asked for again.
    EXPECT_EQ(world.AdmobRequests(sdk::sim::SimFormat::Rewarded), rewardedLoads)
        << "the ready ads stay";
    EXPECT_TRUE(world.Admob().HasRewarded(false));
}

TEST(AdsManagerStartup, StallsWhileTheTimeScaleIsZero) {
    KitWorld world;
    world.HoldSdkClock(true);
    ASSERT_EQ(world.AddKit(), "");
    Time::SetTimeScale(0);
    // Run counts unscaled frames, so 600 of them pass here while game time stands still and the
    // one-second waits make no progress.
    world.Run(10);
    EXPECT_FALSE(Waiting(world, "AdMob initialization complete"));
    Time::SetTimeScale(1);
    // Scaled time starts counting only now: 1.1 s reaches the AdMob step at 1 s but not the MAX
    // step at 2 s, so the ten stalled seconds are not made up.
    world.Run(1.1f);
    EXPECT_TRUE(Waiting(world, "AdMob initialization complete"));
    EXPECT_FALSE(Waiting(world, "MAX initialization complete"));
}

TEST(AdsManagerStartup, ASecondAdsManagerRemovesItselfAndStartsNothing) {
    KitWorld world;
    world.HoldSdkClock(true);
    ASSERT_EQ(world.AddKit("AdsManager"), "");
    AdsManager* first = AdsManager::Instance();
    ASSERT_EQ(world.AddKit("Second"), "");
    // A second manager left running would have reached its own AdMob and MAX steps within 2.5 s.
    world.Run(2.5f);
    EXPECT_EQ(world.engine->Find("Second"), nullptr);
    EXPECT_EQ(AdsManager::Instance(), first);
    // The hooks must still lead to the first manager; a duplicate that registered itself before
    // leaving would have replaced it.
    EXPECT_EQ(AdsManagerHooks::Current(), first);
    int admobStarts = 0;
    // The clock is held, so initializations pile up as pending callbacks and two running managers
    // would leave two of them.
    for (const auto& p : world.Manual().PendingCallbacks())
        if (p.description.find("AdMob initialization complete") != std::string::npos) ++admobStarts;
    EXPECT_EQ(admobStarts, 1);
    EXPECT_TRUE(world.engine->SurvivesSceneLoads(first->gameObject()));
}

TEST(AdsManagerStartup, AMissingAdapterEndsTheRoutineWithAClearError) {
    struct Case {
        const char* field;
        const char* expectedError;
        // The routine stops at the step whose adapter is missing. Without AdMob's it ends at 1 s
        // and starts neither network; without AppLovin's it ends at 2 s, when AdMob has already
        // been asked.
        bool admobStarts;
    };
    for (const Case& c :
         {Case{"Admob", "no AdMob adapter (field Admob) for start-up", false},
          Case{"Applovin", "no AppLovin adapter (field Applovin) for start-up", true}}) {
        SCOPED_TRACE(c.field);
        WorldOptions options;
        // Builds a JSON object with one null field, which overrides the prefab's reference to that
        // adapter.
        options.managerFields = {{c.field, nullptr}};
        KitWorld world(std::move(options));
        world.HoldSdkClock(true);
        LogCapture log;
        ASSERT_EQ(world.AddKit(), "");
        // Five seconds go past the last step at 4 s, so the unset hooks and dimension below mean
        // the routine ended, not that it was still on its way.
        world.Run(5);
        EXPECT_TRUE(log.Contains(c.expectedError));
        EXPECT_EQ(Waiting(world, "AdMob initialization complete"), c.admobStarts);
        EXPECT_FALSE(Waiting(world, "MAX initialization complete"));
        EXPECT_FALSE(world.Manager().OnMaxBannerLoaded());  // the routine ended before its end
        EXPECT_FALSE(world.analytics.dimension01.has_value());
        // The public operations stay safe without the adapter.
        world.Manager().ShowInterstitial("Level_End");
        world.Manager().ShowRewarded([] {}, "Rewarded_Ad");
        world.Manager().ShowAppOpen();
        world.Manager().HideAllBanners();
        // A few more frames run whatever the calls above left for later; the check is simply that
        // nothing crashes.
        world.Run(0.1f);
    }
}

TEST(AdsManagerStartup, ReleaseBuildSilencesDebugLinesOnlyWarningsAndErrorsStayOn) {
    WorldOptions options;
    options.developmentBuild = false;
    KitWorld world(std::move(options));
    ASSERT_EQ(world.AddKit(), "");
    // The manager switches the debug lines off as it starts, so a few frames must pass before the
    // log is tested.
    world.Run(0.1f);
    // The capture starts after those frames, so the kit's own start-up messages cannot disturb the
    // exact counts below.
    LogCapture log;
    Log::Debug("gameover");
    Log::Warning("preferences: a warning");
    Log::Error("preferences: cannot store key \"coins\"");
    EXPECT_FALSE(log.Contains("gameover"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(AdsManagerStartup, MemoryIsMeasuredInTenthsAndReportedInWholeBuckets) {
    struct Case {
        int megabytes;
        // Gigabytes rounded up to the next tenth: 3800 / 1024 is about 3.71 and gives 3.8, 5800 /
        // 1024 is about 5.66 and gives 5.7, while 2048 is exactly 2.0 and stays.
        float ram;
        // The bucket comes from the rounded figure: 3.8 is reported as 4GB and 5.7 as 6GB. Larger
        // devices are capped, so 12.0 still reports 8GB.
        const char* dimension;
    };
    for (const Case& c : {Case{2048, 2.0f, "2GB"}, Case{3800, 3.8f, "4GB"}, Case{5800, 5.7f, "6GB"},
                          Case{12288, 12.0f, "8GB"}}) {
        SCOPED_TRACE(c.megabytes);
        WorldOptions options;
        options.memoryMB = c.megabytes;
        KitWorld world(std::move(options));
        ASSERT_EQ(world.AddKit(), "");
        // The device report belongs to the step at 4 s; 4.2 s is just enough to reach it.
        world.Run(4.2f);
        EXPECT_FLOAT_EQ(world.Manager().Ram(), c.ram);
        ASSERT_TRUE(world.analytics.dimension01.has_value());
        EXPECT_EQ(*world.analytics.dimension01, c.dimension);
        // The second dimension is the consent SDK's status; nobody has asked for consent yet.
        EXPECT_EQ(world.analytics.dimension02, std::optional<std::string>("Unknown"));
    }
}

TEST(AdsManagerStartup, TheConsentEventIsReportedOnlyInTheEuropeanArea) {
    struct Case {
        bool eurArea;
        bool personalized;
        const char* expectedLine;  // null: no consent event
    };
    // The first row is personalized but outside the area, which shows that the area alone decides
    // whether an event is sent.
    for (const Case& c : {Case{false, true, nullptr},
                          Case{true, true, "custom event Extras {\"Consent\":\"Accepted\"}"},
                          Case{true, false, "custom event Extras {\"Consent\":\"Denied\"}"}}) {
        SCOPED_TRACE(testing::Message() << c.eurArea << c.personalized);
        KitWorld world;
        // Both flags are set before the kit is added because the start-up report reads them at its
        // 4 s step.
        ConsentManager::isEurArea() = c.eurArea;
        ConsentManager::isPersonalized() = c.personalized;
        LogCapture log;
        ASSERT_EQ(world.AddKit(), "");
        world.Run(4.2f);
        if (c.expectedLine)
            EXPECT_TRUE(log.Contains(c.expectedLine));
        else
            EXPECT_FALSE(log.Contains("custom event Extras"));
    }
}

TEST(AdsManagerStartup, AdvertisingIdComesFromTheBridgeOrIsNone) {
    KitWorld world;
    ASSERT_EQ(world.AddKit(), "");
    const std::optional<std::string> id = AdsManager::GetAdvertisingID();
    ASSERT_TRUE(id.has_value());
    EXPECT_FALSE(id->empty());
    EXPECT_EQ(AdsManager::GetAdvertisingID(), id);  // the emulation keeps one per device

    auto recorder = std::make_shared<java::RecordingRuntime>();
    // The lookup of the bridge class now fails with a Java exception, which the helper has to turn
    // into an empty result instead of passing it on.
    recorder->Throw("com.quillfern.device.QFMonetization", "", "ClassNotFoundException");
    auto previous = java::JavaRuntime::Install(recorder);
    EXPECT_EQ(AdsManager::GetAdvertisingID(), std::nullopt);
    // The emulation goes back before the world is destroyed, since its engine and simulators are
    // torn down while that runtime is still installed.
    java::JavaRuntime::Install(previous);
}

// --- the developer gesture --------------------------------------------------------------------

struct GestureCase {
    const char* name;
    // Every row below is a release build, so the gesture is open only through a first start or a
    // stored developer mode.
    bool developmentBuild;
    bool devModeStored;  // developer mode from an earlier gesture
    bool firstStart;
    int fingers;
    float startAt;  // seconds of game time after the first frame
    // The hold has to last more than three seconds and pass that mark within the first ten.
    // Starting at 8 s and holding for 4 s gets there at about 11 s, which is too late.
    float holdFor;
    const char* storedKey;  // what the gesture stores, or null
    // Also selects the expected toast: quitting goes with developer mode, staying with the removal
    // of ads.
    bool quits;
};

// All fingers go down before the same frame, with separate ids and 50 units apart, and do not move
// during the hold. The closing half second leaves time for the stored key, the toast and the quit
// request to appear.
void HoldFingers(KitWorld& world, int fingers, float startAt, float holdFor) {
    InputState& input = InputState::Of(*world.engine);
    world.Run(startAt);
    for (int f = 0; f < fingers; ++f) input.TouchBegin(f, {100.0f + 50 * f, 100});
    world.Run(holdFor);
    for (int f = 0; f < fingers; ++f) input.TouchEnd(f, {100.0f + 50 * f, 100});
    world.Run(0.5f);
}

TEST(AdsManagerStartup, DeveloperGesture) {
    const GestureCase cases[] = {
        {"release, first start: developer mode and quit", false, false, true, 3, 1, 3.2f, "DevMode",
         true},
        {"developer mode: ads removed, no quit", false, true, false, 3, 1, 3.2f, "RemoveAds",
         false},
        {"four fingers count too", false, false, true, 4, 1, 3.2f, "DevMode", true},
        {"two fingers never count", false, false, true, 2, 1, 8, nullptr, false},
        {"three seconds are not more than three", false, false, true, 3, 1, 2.9f, nullptr, false},
        {"the window closes after ten seconds", false, false, true, 3, 8, 4, nullptr, false},
        {"release, later start: no gesture", false, false, false, 3, 1, 3.2f, nullptr, false},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.developmentBuild = c.developmentBuild;
        KitWorld world(std::move(options));
        // The preferences are filled before the kit is added, because the manager must find them
        // when it starts.
        if (c.devModeStored) world.prefs.SetInt("DevMode", 1);
        if (!c.firstStart) world.prefs.SetInt("FirstTimeHack", 1);
        ASSERT_EQ(world.AddKit(), "");
        HoldFingers(world, c.fingers, c.startAt, c.holdFor);
        // The marker is there in every row: either the row stored it beforehand or the first start
        // itself wrote it.
        EXPECT_TRUE(world.prefs.HasKey("FirstTimeHack"));
        for (const char* key : {"DevMode", "RemoveAds"}) {
            const bool stored = c.storedKey && std::string_view(key) == c.storedKey;
            const bool before = c.devModeStored && std::string_view(key) == "DevMode";
            // Both keys are checked in each row, so a gesture that stores the wrong one fails. In
            // the developer mode row DevMode stays 1 from before and RemoveAds becomes 1; in the
            // first row only DevMode does.
            EXPECT_EQ(world.prefs.GetInt(key, 0), stored || before ? 1 : 0) << key;
        }
        EXPECT_EQ(world.engine->device().QuitRequested(), c.quits);
        const auto shown = world.toasts.ShownToasts();
        if (c.storedKey) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.quits ? "Debug Mode Enabled" : "Ads Removed");
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST(AdsManagerStartup, WithoutMultiTouchOnlyDeveloperModeWatchesTheGesture) {
    WorldOptions options;
    options.developmentBuild = false;
    options.multiTouch = false;
    KitWorld world(std::move(options));
    ASSERT_EQ(world.AddKit(), "");
    // The same three fingers, start and hold enable developer mode in the first row of the gesture
    // test, so multi-touch being off is what makes the difference here.
    HoldFingers(world, 3, 1, 3.2f);
    EXPECT_EQ(world.prefs.GetInt("DevMode", 0), 0);
    EXPECT_TRUE(world.prefs.HasKey("FirstTimeHack"));  // the first start is used up all the same
}

}  // namespace
}  // namespace lh
