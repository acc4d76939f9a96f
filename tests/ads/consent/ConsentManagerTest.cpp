// One consent request on the consent simulator: its outcomes and messages, the game paused
// exactly while the form is up, and at most one request at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ConsentManager.hpp"
#include "ads/consent/ConsentWorld.hpp"
#include "platform/core/Time.hpp"

namespace lh {
namespace {

using sdk::sim::ConsentFormAnswer;
using sdk::sim::ConsentSimSettings;
using UmpStatus = sdk::ump::ConsentStatus;
using test::Completions;
using test::ConsentWorld;

// Drives single consent requests through a simulated consent service and form, and records each
// completion with its status, its message and whether the request still counted as open. A request
// sets the fetching flag, waits for the service and, if consent is required, shows the form with
// the time scale at 0. The completion runs while the flag is still set; only afterwards is the
// flag cleared and another request accepted. Results arrive over simulated time, so the tests wait
// with RunUntil and often run on a little to catch a second completion.
TEST(ConsentManagerTest, NotRequiredLogsTheFlagsAndCompletesWithoutAForm) {
    // Declared before the world so that it is destroyed after it and outlives anything there that
    // could still call the recorder.
    Completions done;
    ConsentWorld world([](ConsentSimSettings& s) { s.eea = false; });
    ConsentManager::GatherConsent(false, false, done.Recorder(ConsentManager::SharedState()));
    EXPECT_TRUE(ConsentManager::IsFetching());

    ASSERT_TRUE(world.RunUntil([&] { return !done.Calls().empty(); }));
    // The extra half second gives a wrongly repeated completion time to arrive before the calls
    // are counted.
    world.Run(0.5f);

    const auto calls = done.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, UmpStatus::NotRequired);
    EXPECT_EQ(calls[0].message, "Consent has already been gathered or not required.");
    EXPECT_TRUE(calls[0].fetchingDuringCallback) << "the caller's callback runs first";
    EXPECT_FALSE(ConsentManager::IsFetching());
    EXPECT_EQ(
        world.KitLines(),
        (std::vector<std::string>{"Fetching Consent", "isPersonalized = True, isEurArea = False"}));
    EXPECT_EQ(world.form.Presented(), 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(ConsentManagerTest, RequiredShowsTheFormOnTheMainThreadWithTheGamePausedUntilDismissed) {
    Completions done;
    ConsentWorld world;
    // A value other than 1 is needed here: with a start at 1, setting the scale to 1 after the
    // form and restoring the old scale would look the same.
    Time::SetTimeScale(0.5f);
    ConsentManager::GatherConsent(false, false, done.Recorder(ConsentManager::SharedState()));

    ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
    EXPECT_EQ(world.form.LastPresentThread(), world.mainThread);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    world.Run(2.0f);  // the user takes their time: the game stays paused, the request open
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(ConsentManager::IsFetching());
    EXPECT_TRUE(done.Calls().empty());

    world.form.Answer(ConsentFormAnswer::Consent);
    ASSERT_TRUE(world.RunUntil([&] { return !done.Calls().empty(); }));
    EXPECT_EQ(Time::timeScale(), 1.0f) << "1 after the form, whatever it was before";
    const auto calls = done.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, UmpStatus::Obtained);
    EXPECT_EQ(calls[0].message, "Consent showed successfully");
    EXPECT_TRUE(calls[0].fetchingDuringCallback);
    EXPECT_FALSE(ConsentManager::IsFetching());
    // The line with the flags, seen when consent is not required, is absent on this path.
    EXPECT_EQ(world.KitLines(), std::vector<std::string>{"Fetching Consent"});
}

// One row of the outcome table. The tune member is a plain function pointer, so the rows can use
// only lambdas without captures. An answer of {} is a filler that is not read when formShown is
// false.
struct FailureCase {
    const char* name;
    void (*tune)(ConsentSimSettings&);
    bool formShown;
    ConsentFormAnswer answer;  // when the form is shown
    UmpStatus status;
    const char* message;
};

TEST(ConsentManagerTest, EveryOutcomeEndsTheRequestWithItsMessageAndTheGameRunning) {
    const FailureCase cases[] = {
        {"update fails",
         [](ConsentSimSettings& s) { s.updateError = true; },
         false,
         {},
         UmpStatus::Unknown,
         "Consent information update failed (simulated fault)"},
        {"form load fails",
         [](ConsentSimSettings& s) { s.formLoadError = true; },
         false,
         {},
         UmpStatus::Required,
         "The consent form failed to load (simulated fault)"},
        {"no form for the user",
         [](ConsentSimSettings& s) { s.formAvailable = false; },
         false,
         {},
         UmpStatus::Required,
         "No consent form is available for this user"},
        {"form fails to show",
         [](ConsentSimSettings& s) { s.showError = true; },
         false,
         {},
         UmpStatus::Required,
         "Failed to show consent form with error: The consent form failed to show (simulated "
         "fault)"},
        {"form closed without a choice", [](ConsentSimSettings&) {}, true, ConsentFormAnswer::Close,
         UmpStatus::Required, "Consent showed successfully"},
        {"consent refused", [](ConsentSimSettings&) {}, true, ConsentFormAnswer::DoNotConsent,
         UmpStatus::Obtained, "Consent showed successfully"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Completions done;
        ConsentWorld world(c.tune);
        // Each row starts from a new world, so a fault set by one row cannot reach the next.
        ConsentManager::GatherConsent(false, false, done.Recorder(ConsentManager::SharedState()));
        if (c.formShown) {
            // The answer can be given only once the form is up. Rows without a form skip this and
            // end by the simulated fault or the missing form alone.
            ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
            world.form.Answer(c.answer);
        }
        ASSERT_TRUE(world.RunUntil([&] { return !done.Calls().empty(); }));
        world.Run(0.5f);
        const auto calls = done.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].status, c.status);
        EXPECT_EQ(calls[0].message, c.message);
        EXPECT_FALSE(ConsentManager::IsFetching());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // A form that fails to show does not count as presented, so that row expects 0 like the
        // other rows without a form.
        EXPECT_EQ(world.form.Presented(), c.formShown ? 1 : 0);
        // Once the service placed this European user, ads are no longer personalised: no case
        // here consents. A failed update places no one and leaves the start values.
        const bool placed = c.status != UmpStatus::Unknown;
        // Only the failed update ends as Unknown, which leaves isEurArea false and isPersonalized
        // true. The other rows expect the reverse, including the refusal, whose status is
        // Obtained.
        EXPECT_EQ(ConsentManager::isEurArea(), placed);
        EXPECT_EQ(ConsentManager::isPersonalized(), !placed);
    }
}

TEST(ConsentManagerTest, ARequestTurnsAwayOthersUntilItsCompletionHasRun) {
    {
        Completions first, second, later;
        ConsentWorld world([](ConsentSimSettings& s) { s.eea = false; });
        auto state = ConsentManager::SharedState();
        ConsentManager::GatherConsent(false, false, first.Recorder(state));
        ConsentManager::GatherConsent(false, false, second.Recorder(state));
        // Two calls were made but one answer is pending, so the second call was turned away before
        // it reached the service.
        EXPECT_EQ(world.PendingAnswers("consent information updated"), 1);
        ASSERT_TRUE(world.RunUntil([&] { return !ConsentManager::IsFetching(); }));
        world.Run(0.5f);
        EXPECT_EQ(first.Calls().size(), 1u);
        EXPECT_TRUE(second.Calls().empty()) << "a dropped request never hears back";

        // The same call that was dropped above is accepted now that the first request has ended.
        ConsentManager::GatherConsent(false, false, later.Recorder(state));
        ASSERT_TRUE(world.RunUntil([&] { return !later.Calls().empty(); }));
    }
    {
        // An SDK that never answers keeps the request open for good.
        Completions first, second;
        ConsentWorld world([](ConsentSimSettings& s) { s.neverAnswer = true; });
        auto state = ConsentManager::SharedState();
        ConsentManager::GatherConsent(false, false, first.Recorder(state));
        world.Run(3.0f);
        // Three seconds without an answer have not freed the slot, so this call is turned away as
        // well, and the log keeps its single "Fetching Consent" line.
        ConsentManager::GatherConsent(false, false, second.Recorder(state));
        world.Run(1.0f);
        EXPECT_TRUE(ConsentManager::IsFetching());
        EXPECT_TRUE(first.Calls().empty());
        EXPECT_TRUE(second.Calls().empty());
        EXPECT_EQ(world.KitLines(), std::vector<std::string>{"Fetching Consent"});
    }
}

// The world has the same default settings as the test in which the form is shown; only the two
// true arguments differ, and they alone turn Required into NotRequired.
TEST(ConsentManagerTest, UnderAgeRequestNeedsNoForm) {
    Completions done;
    ConsentWorld world;
    ConsentManager::GatherConsent(true, true, done.Recorder(ConsentManager::SharedState()));
    ASSERT_TRUE(world.RunUntil([&] { return !done.Calls().empty(); }));
    EXPECT_EQ(done.Calls()[0].status, UmpStatus::NotRequired);
    EXPECT_EQ(world.form.Presented(), 0);
}

}  // namespace
}  // namespace lh
