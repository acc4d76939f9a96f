// The simulated analytics SDKs: Firebase's dependency check and event records, GameAnalytics'
// records and remote configuration.

#include <gtest/gtest.h>

#include <thread>

#include "SimTestSupport.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/sim/FirebaseSim.hpp"
#include "platform/sdk/sim/GameAnalyticsSim.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"
#include "platform/sdk/sim/Simulators.hpp"

namespace lh::sdk::sim {
namespace {

using firebase::DependencyStatus;
using firebase::Parameter;
using gameanalytics::ProgressionStatus;
using test::ReadJsonl;

// Drives the simulated Firebase and GameAnalytics SDKs on a hand-stepped clock, then reads back
// the JSON lines they wrote to a temporary directory. Delayed answers such as the dependency check
// or the remote configuration wait on the scheduler until a test releases them, and they run on
// whichever thread does the releasing. Firebase events need an Available dependency answer first
// and GameAnalytics progression events need Initialize, so the tests call those before expecting
// such records. The last test steps the clock inside Simulators instead, where ad impressions from
// two networks reach the GameAnalytics records.
class FirebaseSimTest : public ::testing::Test {
protected:
    std::filesystem::path Records() const { return m_dir.Path() / FirebaseSim::kRecordsFile; }
    // Posts the check with a continuation that does nothing, then runs the clock one simulated
    // second so the answer arrives. A test that expects event records calls this first, because
    // LogEvent before an Available answer only logs a warning.
    void MakeAvailable(FirebaseSim& firebase) {
        firebase.CheckAndFixDependenciesAsync([](DependencyStatus) {});
        m_clock.RunFor(1);
    }

    // The directory and the clock are fixture members, so they outlive the simulators that the
    // test bodies create as locals.
    test::TempDir m_dir;
    ManualScheduler m_clock;
};

TEST_F(FirebaseSimTest, DependencyCheckAnswersOnATaskThreadOrThroughTheMainThreadQueue) {
    FirebaseSimSettings settings;
    settings.dependencyStatus = DependencyStatus::UnavailableUpdaterequired;
    FirebaseSim firebase(settings, m_dir.Path(), m_clock);
    std::thread::id ranOn;
    std::optional<DependencyStatus> status;
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        ranOn = std::this_thread::get_id();
        status = s;
    });
    // ReleaseNext runs the waiting callback on the calling thread, so this thread plays the SDK's
    // task thread.
    std::thread task([&] { m_clock.ReleaseNext(); });
    // The id is taken before join, since a joined std::thread reports an empty id.
    const auto taskId = task.get_id();
    task.join();
    EXPECT_EQ(status, DependencyStatus::UnavailableUpdaterequired);
    EXPECT_EQ(ranOn, taskId);

    // The main-thread form hands the continuation to the queue and runs nothing itself.
    std::vector<std::function<void()>> mainQueue;
    // The action is queued from the releasing thread. That thread is joined before the queue is
    // read below, so the reads there need no lock.
    std::mutex queueMutex;
    std::optional<DependencyStatus> onMain;
    const auto mainThread = std::this_thread::get_id();
    firebase.CheckAndFixDependenciesAsyncOnMainThread(
        [&](std::function<void()> action) {
            std::lock_guard lock(queueMutex);
            mainQueue.push_back(std::move(action));
        },
        [&](DependencyStatus s) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            onMain = s;
        });
    std::thread([&] { m_clock.ReleaseNext(); }).join();
    // The release has finished and the status is still unset: the continuation was only queued. It
    // runs when the test calls the queued action itself, on the main thread.
    EXPECT_FALSE(onMain);
    ASSERT_EQ(mainQueue.size(), 1u);
    mainQueue.front()();
    EXPECT_EQ(onMain, DependencyStatus::UnavailableUpdaterequired);

    LogCapture capture;
    firebase.LogEvent("level_start");
    EXPECT_TRUE(capture.Contains("dependency check")) << "events wait for an Available answer";
    // Even the file is absent, so nothing was written before the refusal.
    EXPECT_FALSE(std::filesystem::exists(Records()));
}

TEST_F(FirebaseSimTest, EveryEventIsAppendedWithItsParametersInOrder) {
    FirebaseSim firebase({}, m_dir.Path(), m_clock);
    MakeAvailable(firebase);
    firebase.SetAnalyticsCollectionEnabled(true);
    firebase.SetUserProperty(firebase::kUserPropertySignUpMethod, "Google");
    firebase.SetConsent(
        {{firebase::ConsentType::AdStorage, firebase::ConsentStatus::Granted},
         {firebase::ConsentType::AnalyticsStorage, firebase::ConsentStatus::Denied}});
    firebase.LogEvent(firebase::kEventLevelStart);
    const std::vector<Parameter> impression = {{"ad_platform", "Admob"},
                                               {"ad_source", "Simple Admob"},
                                               {"ad_unit_name", "Banner_unit"},
                                               {"ad_format", "Admob_Banner"},
                                               {"value", 0.0025},
                                               {"currency", "USD"},
                                               {"no_placement", "nothing"}};
    firebase.LogEvent("ad_impression", impression);

    const auto records = ReadJsonl(Records());
    // One record for each of the five calls after MakeAvailable; the dependency check itself
    // leaves none.
    ASSERT_EQ(records.size(), 5u);
    std::vector<std::string> types;
    for (const auto& r : records) types.push_back(r["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"collection", "user_property", "consent", "event",
                                               "event"}));
    EXPECT_EQ(records[1]["name"], "sign_up_method");
    EXPECT_EQ(records[2]["ad_storage"], "granted");
    EXPECT_EQ(records[2]["analytics_storage"], "denied");
    EXPECT_EQ(records[3]["name"], "level_start");
    // An event logged without parameters still carries an empty params entry, so readers can rely
    // on the key.
    EXPECT_TRUE(records[3]["params"].empty());
    const auto& params = records[4]["params"];
    std::vector<std::string> names;
    // The order matters here: the names must come back as they were passed, not sorted, which
    // needs a JSON type that keeps insertion order.
    for (const auto& [name, value] : params.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name",
                                               "ad_format", "value", "currency", "no_placement"}));
    EXPECT_DOUBLE_EQ(params["value"].get<double>(), 0.0025);
    EXPECT_FALSE(records[4]["time"].get<std::string>().empty());
    for (const auto& r : records) EXPECT_TRUE(r["clock"].is_number()) << "the SDK clock's seconds";
}

TEST_F(FirebaseSimTest, EventsThatBreakFirebasesRulesAreRefusedWithAWarning) {
    FirebaseSim firebase({}, m_dir.Path(), m_clock);
    MakeAvailable(firebase);
    LogCapture capture;
    // One name for each rule: empty, starting with a digit, using the reserved firebase_ prefix,
    // containing a space, and 43 characters long where 40 is the limit.
    for (const char* bad : {"", "1st_level", "firebase_open", "has space",
                            "a_name_that_is_longer_than_forty_characters"}) {
        firebase.LogEvent(bad);
    }
    // This name has 25 characters, one more than a user property name may have.
    firebase.SetUserProperty("a_property_name_too_long_", "x");
    // Five event names and one property name give six warnings, one for each refused call.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 6);
    EXPECT_FALSE(std::filesystem::exists(Records()));

    // A bad parameter goes; the rest of its event is kept.
    firebase.LogEvent("ad_impression",
                      {{"ad_platform", "AppLovin"}, {"ad_unit_name", std::string(101, 'x')}});
    // Switching collection off is itself recorded, but the event after it is not. With the trimmed
    // ad_impression that makes two records.
    firebase.SetAnalyticsCollectionEnabled(false);
    firebase.LogEvent("after_collection_off");
    const auto records = ReadJsonl(Records());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["params"].size(), 1u);
    EXPECT_TRUE(records[0]["params"].contains("ad_platform"));
    EXPECT_EQ(records[1]["type"], "collection");
    // The warning names the dropped parameter, whose value of 101 characters is one over the
    // limit.
    EXPECT_TRUE(capture.Contains("ad_unit_name"));
}

class GameAnalyticsSimTest : public ::testing::Test {
protected:
    std::filesystem::path Records() const { return m_dir.Path() / GameAnalyticsSim::kRecordsFile; }

    test::TempDir m_dir;
    ManualScheduler m_clock;
};

TEST_F(GameAnalyticsSimTest, ProgressionDimensionsAndErrorLogsAreRecordedAfterInitialize) {
    GameAnalyticsSim ga({}, false, m_dir.Path(), m_clock, nullptr);
    LogCapture capture;
    ga.NewProgressionEvent(ProgressionStatus::Start, "Level_0", "_Start");
    EXPECT_TRUE(capture.Contains("not initialized"));

    // A dimension is accepted before Initialize, unlike the progression event above, and its
    // record comes ahead of the init record.
    ga.SetCustomDimension01("4GB");
    ga.Initialize();
    // The repeated call must add nothing: the expected types below hold a single init.
    ga.Initialize();
    ga.SetCustomDimension02("NotRequired");
    ga.NewProgressionEvent(ProgressionStatus::Start, "Level_0", "_Start");
    ga.NewProgressionEvent(ProgressionStatus::Complete, "Skin_3", "_Unlocked");
    ga.NewProgressionEvent(ProgressionStatus::Fail, "Level_0");
    // The message ends in a newline on purpose. The record must keep it, escaped inside the JSON
    // string so the record still fills one line.
    ga.HandleLog("Dispatcher : Message = boom, Scene = GamePlay, AdPlacement = none.\n",
                 "at frame 1", LogLevel::Exception);

    const auto records = ReadJsonl(Records());
    std::vector<std::string> types;
    for (const auto& r : records) types.push_back(r["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"dimension", "init", "dimension", "progression",
                                               "progression", "progression", "error"}));
    EXPECT_EQ(records[3]["status"], "Start");
    EXPECT_EQ(records[3]["progression01"], "Level_0");
    EXPECT_EQ(records[3]["progression02"], "_Start");
    // Both dimensions are stamped on the progression record, whether they were set before or after
    // Initialize.
    EXPECT_EQ(records[3]["custom01"], "4GB");
    EXPECT_EQ(records[3]["custom02"], "NotRequired");
    EXPECT_EQ(records[4]["status"], "Complete");
    // The two-argument call leaves the second progression key out instead of writing it empty.
    EXPECT_FALSE(records[5].contains("progression02"));
    EXPECT_EQ(records[6]["severity"], "critical");
    EXPECT_EQ(records[6]["stackTrace"], "at frame 1");
    EXPECT_EQ(records[6]["message"].get<std::string>().back(), '\n');

    // std::pair deduces const char* for each literal, so names of different lengths share one
    // element type and can form a single list. The cases are an undefined status, a slash in the
    // name and an empty name.
    for (auto bad : {std::pair{ProgressionStatus::Undefined, "Level_0"},
                     std::pair{ProgressionStatus::Start, "Level/0"},
                     std::pair{ProgressionStatus::Start, ""}}) {
        ga.NewProgressionEvent(bad.first, bad.second);
    }
    EXPECT_EQ(ReadJsonl(Records()).size(), records.size())
        << "invalid progression events are refused";
}

TEST_F(GameAnalyticsSimTest, RemoteConfigurationArrivesAfterItsDelayAndWaitsForTheNetwork) {
    GameAnalyticsSimSettings settings;
    settings.remoteConfigs = {{"Menu", "b"}};
    settings.remoteConfigsReadyDelay = 2;
    GameAnalyticsSim ga(settings, true, m_dir.Path(), m_clock, nullptr);
    test::EventLog log;
    ga.OnRemoteConfigsUpdatedEvent.Subscribe([&] { log.Add("updated"); });
    // Until the configuration arrives, a lookup returns the caller's default.
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("Menu", "a"), "a");

    ga.Initialize();
    // Ten seconds is five times the delay, so only the missing network can be holding the
    // configuration back.
    m_clock.RunFor(10);
    EXPECT_FALSE(ga.IsRemoteConfigsReady()) << "offline, the configuration does not come";
    ga.SetOffline(false);
    // The delay counts from going online, not from Initialize: 1.9 seconds is still short of 2,
    // and the 0.2 seconds below brings it to 2.1.
    m_clock.RunFor(1.9);
    EXPECT_FALSE(ga.IsRemoteConfigsReady());
    std::thread releaser([&] { m_clock.RunFor(0.2); });
    const auto releaserId = releaser.get_id();
    releaser.join();
    ASSERT_TRUE(ga.IsRemoteConfigsReady());
    EXPECT_EQ(log.Events(), std::vector<std::string>{"updated"});
    EXPECT_EQ(log.Threads().front(), releaserId);
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("Menu", "a"), "b");
    // A key missing from the arrived configuration still falls back to the default.
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("Other", "x"), "x");

    ga.RemoteConfigsUpdated();
    EXPECT_EQ(log.Count("updated"), 2u);
    EXPECT_EQ(log.Threads().back(), std::this_thread::get_id()) << "raised on the caller's thread";
}

TEST_F(GameAnalyticsSimTest, PaidImpressionsOfBothNetworksAreTracked) {
    Simulators sims(SimSettings{}, m_dir.Path(), {}, true);
    // One clock steps the callbacks of both ad networks, so the order of impressions is
    // repeatable.
    ManualScheduler& clock = *sims.Manual();
    GameAnalyticsSim& ga = sims.GameAnalytics();
    ga.Initialize();
    ga.SubscribeMaxImpressions();
    ga.SubscribeMaxImpressions();  // a second call adds nothing

    auto banner = sims.AdMob().CreateBannerView("admob-banner", admob::AdSize{320, 50},
                                                admob::AdPosition::Bottom);
    // Subscribed before LoadAd, so the banner's paid callback has a listener when it comes.
    ga.SubscribeAdMobImpressions("admob-banner", *banner);
    banner->LoadAd({});
    sims.Max().SetSdkKey("key");
    sims.Max().InitializeSdk();
    // Initialization, loading and showing each finish through the clock, so it must run between
    // the steps; the interstitial is loaded only after initialization has had time to complete.
    clock.RunFor(1);
    sims.Max().LoadInterstitial("max-inter");
    clock.RunFor(1);
    sims.Max().ShowInterstitial("max-inter", "Interstitial");
    clock.RunFor(0.5);

    std::vector<nlohmann::ordered_json> impressions;
    for (const auto& r : ReadJsonl(Records())) {
        // The file also holds other records, such as the one from Initialize, so impressions are
        // picked out by type.
        if (r["type"] == "impression") impressions.push_back(r);
    }
    // One impression for each network. A doubled MAX subscription would make this three.
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0]["network"], "admob");
    EXPECT_EQ(impressions[0]["adUnitId"], "admob-banner");
    // Expected amounts come from the default settings, so changing a default does not break the
    // test. AdMob reports micros here, while MAX reports a floating-point revenue.
    EXPECT_EQ(impressions[0]["valueMicros"], SimSettings{}.admob.banner.paidMicros);
    EXPECT_EQ(impressions[1]["network"], "max");
    EXPECT_EQ(impressions[1]["adFormat"], "INTER");
    EXPECT_EQ(impressions[1]["placement"], "Interstitial");
    EXPECT_DOUBLE_EQ(impressions[1]["revenue"].get<double>(),
                     SimSettings{}.max.interstitial.revenue);
}

}  // namespace
}  // namespace lh::sdk::sim
