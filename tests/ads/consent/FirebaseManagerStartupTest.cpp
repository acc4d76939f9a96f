// Firebase's start-up by the kit: the continuation on a task thread switches collection on,
// hands over the consent choice once and opens the revenue reports; a failed check is silent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ConsentManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/consent/ConsentWorld.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using sdk::firebase::ConsentStatus;
using sdk::firebase::ConsentType;
using sdk::firebase::DependencyStatus;
using test::RecordingFirebase;

// An engine with only Firebase, whose dependency checks the test answers.
struct FirebaseWorld {
    // The engine gets a plain pointer to the recorder, so the recorder has to outlive it; the
    // member order below sees to that.
    FirebaseWorld() { engine.Service<sdk::SdkServices>().firebase = &firebase; }
    // A paid AdMob banner; reports only once Firebase has started.
    static void PaidBanner() {
        const sdk::admob::AdValue paid{2500, "EUR"};
        AnalyticsManager::ReportRevenue_Admob(&paid, AdImpressionData("unit", AdFormat::Banner));
    }
    // Counts matching lines rather than occurrences: a line holding the text twice still adds one.
    int EnablingLines() const {
        int n = 0;
        for (const std::string& line : log.Lines())
            if (line.find(FirebaseManager::kEnablingLine) != std::string::npos) ++n;
        return n;
    }

    // Members are destroyed in reverse, so the engine goes first, while the recorder it points to
    // and the log capture are still alive.
    LogCapture log;
    RecordingFirebase firebase;
    Engine engine;
};

TEST(FirebaseManagerStartupTest, AvailableDependenciesStartAnalyticsWithTheConsentChoice) {
    const struct {
        bool personalized;
        ConsentStatus storage;
    } cases[] = {{true, ConsentStatus::Granted}, {false, ConsentStatus::Denied}};
    // Each case gets a fresh world, so the check is number 0 again and the recorded calls start
    // empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personalized);
        FirebaseWorld world;
        ConsentManager::isPersonalized() = c.personalized;
        // This only asks for the check. The recorder keeps the continuation, so start-up stays
        // incomplete until the test answers it.
        FirebaseManager::Initialize();
        ASSERT_EQ(world.firebase.Checks(), 1u);
        EXPECT_FALSE(FirebaseManager::hasInitialized());

        // AnswerCheck joins its task thread before returning, so the results can be read at once
        // without running a frame.
        world.firebase.AnswerCheck(0, DependencyStatus::Available);
        EXPECT_EQ(world.EnablingLines(), 1);
        EXPECT_EQ(world.firebase.CollectionCalls(), std::vector<bool>{true});
        // One outer element means exactly one SetConsent call, carrying both types with the same
        // status. A refusal gives Denied twice, yet collection is still switched on.
        const std::vector<RecordingFirebase::Consent> consent = {
            {{ConsentType::AdStorage, c.storage}, {ConsentType::AnalyticsStorage, c.storage}}};
        EXPECT_EQ(world.firebase.Consents(), consent);
        EXPECT_TRUE(FirebaseManager::hasInitialized());
    }
}

TEST(FirebaseManagerStartupTest, FailedDependencyCheckIsSilentAndKeepsReportsOff) {
    for (DependencyStatus failure :
         {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdaterequired,
          DependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(std::string(sdk::firebase::DependencyStatusName(failure)));
        FirebaseWorld world;
        FirebaseManager::Initialize();
        world.firebase.AnswerCheck(0, failure);
        // The banner is paid after the failed answer, so the empty event list below shows that an
        // answered check alone does not open the reports.
        FirebaseWorld::PaidBanner();
        EXPECT_TRUE(world.log.Lines().empty());
        EXPECT_TRUE(world.firebase.CollectionCalls().empty());
        EXPECT_TRUE(world.firebase.Consents().empty());
        EXPECT_TRUE(world.firebase.Events().empty());
        EXPECT_FALSE(FirebaseManager::hasInitialized());
    }
}

TEST(FirebaseManagerStartupTest, RevenueReportsFlowOnlyAfterTheLatestStartUpSucceeded) {
    FirebaseWorld world;
    FirebaseManager::Initialize();
    FirebaseWorld::PaidBanner();
    EXPECT_TRUE(world.firebase.Events().empty()) << "before start-up: dropped for good";

    // The earlier banner is not queued: one paid before and one after this answer leave a single
    // event, not two.
    world.firebase.AnswerCheck(0, DependencyStatus::Available);
    FirebaseWorld::PaidBanner();
    EXPECT_EQ(world.firebase.Events(), std::vector<std::string>{"ad_impression"});

    // A new start-up closes the reports until its own answer; a late answer to an older check
    // does not open them.
    FirebaseManager::Initialize();
    // These two start-ups add checks 1 and 2, and only number 2 is the latest. Answering 1 leaves
    // the event count at 1; answering 2 lets the next banner raise it to 2.
    FirebaseManager::Initialize();
    EXPECT_FALSE(FirebaseManager::hasInitialized());
    world.firebase.AnswerCheck(1, DependencyStatus::Available);
    FirebaseWorld::PaidBanner();
    EXPECT_FALSE(FirebaseManager::hasInitialized());
    EXPECT_EQ(world.firebase.Events().size(), 1u);

    world.firebase.AnswerCheck(2, DependencyStatus::Available);
    FirebaseWorld::PaidBanner();
    EXPECT_TRUE(FirebaseManager::hasInitialized());
    EXPECT_EQ(world.firebase.Events().size(), 2u);
    // Three checks were answered but only 0 and 2 took effect, so the superseded answer must not
    // log the enabling line either.
    EXPECT_EQ(world.EnablingLines(), 2);
}

TEST(FirebaseManagerStartupTest, UpdateConsentStatusFollowsIsPersonalized) {
    FirebaseWorld world;
    // Called with no start-up before it and without setting the flag, so the first expected
    // Granted relies on isPersonalized being true in a new world.
    FirebaseManager::UpdateConsentStatus();
    ConsentManager::isPersonalized() = false;
    FirebaseManager::UpdateConsentStatus();
    // The comparison covers order and number: each call must hand over its own full pair, Granted
    // first and then Denied.
    const std::vector<RecordingFirebase::Consent> expected = {
        {{ConsentType::AdStorage, ConsentStatus::Granted},
         {ConsentType::AnalyticsStorage, ConsentStatus::Granted}},
        {{ConsentType::AdStorage, ConsentStatus::Denied},
         {ConsentType::AnalyticsStorage, ConsentStatus::Denied}}};
    EXPECT_EQ(world.firebase.Consents(), expected);
}

}  // namespace
}  // namespace lh
