// What the ad networks are told about consent comes from ConsentManager's flags: at their start
// values AdMob's requests carry "npa" = "0" and MAX hears that the user consented.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ConsentManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/sim/UmpSim.hpp"

namespace lh {
namespace {

// Follows one flag, ConsentManager's isPersonalized, to the places that use it, with the simulated
// SDKs recording what they were told. AdMob's "npa" extra is its inverse, "0" for true and "1" for
// false, while MAX receives the flag as it is. The flag comes from three sources in turn: a direct
// assignment, an answer on the form and a stored record. The first and last are in place before
// StartKit, so they test what the networks start with; the form is answered afterwards, so it
// tests that running networks pick up a change.
TEST(AdRequestConsentTest, AdmobNpaAndMaxConsentFollowIsPersonalized) {
    const struct {
        const char* name;
        bool setPersonalized;  // false: the start value stays
        bool personalized;
        const char* npa;
    } cases[] = {{"start values", false, true, "0"}, {"not personalised", true, false, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::KitWorld world;
        if (c.setPersonalized) ConsentManager::isPersonalized() = c.personalized;
        EXPECT_EQ(ConsentManager::isPersonalized(), c.personalized);
        world.StartKit();

        const auto requests = world.sims->AdMob().Requests();
        ASSERT_FALSE(requests.empty());
        for (const auto& request : requests) {
            ASSERT_TRUE(request.extras.contains("npa"));
            EXPECT_EQ(request.extras.at("npa"), c.npa);
        }
        EXPECT_EQ(world.sims->Max().GetConfiguration().hasUserConsent, c.personalized);
    }
}

// The user's answer on the consent form reaches everything that reads the flags: AdMob's
// requests, MAX, Firebase's consent mode and the device report's consent event.
TEST(ConsentChoice, TheFormsAnswerReachesBothNetworksFirebaseAndTheDeviceReport) {
    using sdk::firebase::ConsentStatus;
    using sdk::firebase::ConsentType;
    const struct {
        sdk::sim::ConsentFormAnswer answer;
        bool personalized;
        const char* npa;
        ConsentStatus storage;
        const char* reported;
    } cases[] = {
        {sdk::sim::ConsentFormAnswer::DoNotConsent, false, "1", ConsentStatus::Denied, "Denied"},
        {sdk::sim::ConsentFormAnswer::Consent, true, "0", ConsentStatus::Granted, "Accepted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        test::WorldOptions options;
        // The simulated form answers by itself with this case's choice, so the test only has to
        // run the world for a while.
        options.tune = [&](sdk::sim::SimSettings& s) { s.consent.formAnswer = c.answer; };
        test::KitWorld world(std::move(options));
        world.StartKit();
        // Opened after StartKit, so the events counted below belong to this request and not to the
        // start.
        LogCapture log;
        ASSERT_TRUE(ConsentManager::GatherConsent(false, false, nullptr));
        world.Run(3);
        ASSERT_FALSE(ConsentManager::IsFetching());

        EXPECT_TRUE(ConsentManager::isEurArea());
        EXPECT_EQ(ConsentManager::isPersonalized(), c.personalized);
        // Requests made during StartKit still carry the earlier flag; a new one is needed, and
        // back() picks it.
        world.Admob().RequestMREC();
        const auto requests = world.sims->AdMob().Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().extras.at("npa"), c.npa);
        EXPECT_EQ(world.sims->Max().GetConfiguration().hasUserConsent, c.personalized);
        ASSERT_FALSE(world.firebase.consents.empty());
        EXPECT_EQ(world.firebase.consents.back(),
                  (std::map<ConsentType, ConsentStatus>{{ConsentType::AdStorage, c.storage},
                                                        {ConsentType::AnalyticsStorage, c.storage}}));
        // A consent line with the expected word adds 1 and one without it adds 100. The sum is 1
        // only for a single, correct event: a right and a wrong one give 101, two right ones give
        // 2.
        int consentEvents = 0;
        for (const std::string& line : log.Lines())
            if (line.find("custom event Extras") != std::string::npos &&
                line.find("Consent") != std::string::npos)
                consentEvents += line.find(c.reported) != std::string::npos ? 1 : 100;
        EXPECT_EQ(consentEvents, 1) << "one consent event, with the choice";
        // "Obtained" is expected for a refusal too: it says that a choice was made, not which one.
        EXPECT_EQ(world.analytics.dimension02, std::optional<std::string>("Obtained"));
    }
}

// A choice stored by an earlier run holds from the start, before any network is started.
TEST(ConsentChoice, ARefusalFromAnEarlierRunHoldsFromTheStart) {
    test::WorldOptions options;
    // Digit n of the purposes string stands for purpose n, so 1, 0, 0, 1 refuses purposes 2 and 3.
    // The status is "Obtained" all the same, so the flag has to come from the digits.
    options.consentRecord = R"({"status": "Obtained", "tcf": {"IABTCF_gdprApplies": "1",)"
                            R"( "IABTCF_PurposeConsents": "10011111111"}})";
    test::KitWorld world(std::move(options));
    world.StartKit();
    EXPECT_TRUE(ConsentManager::isEurArea());
    EXPECT_FALSE(ConsentManager::isPersonalized()) << "purpose 3 was refused";
    for (const auto& request : world.sims->AdMob().Requests())
        EXPECT_EQ(request.extras.at("npa"), "1");
    EXPECT_FALSE(world.sims->Max().GetConfiguration().hasUserConsent);
}

}  // namespace
}  // namespace lh
