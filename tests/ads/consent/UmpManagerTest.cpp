// The scene's own consent requester: it asks as an EEA test device when its scene starts and
// shows the form again and again until the user makes a choice, without pausing the game.

#include <gtest/gtest.h>

#include "ads/ConsentManager.hpp"
#include "ads/UmpManager.hpp"
#include "ads/consent/ConsentWorld.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"

namespace lh {
namespace {

using sdk::sim::ConsentFormAnswer;
using sdk::sim::ConsentSimSettings;
using UmpStatus = sdk::ump::ConsentStatus;
using test::ConsentWorld;

// Outside the EEA by the service's settings: only the debug geography makes consent required.
void OutsideEea(ConsentSimSettings& s) { s.eea = false; }

TEST(UmpManagerTest, ShowsTheFormUntilAChoiceIsMadeAndLeavesTheGameRunning) {
    ConsentWorld world(OutsideEea);
    auto& requester = world.engine->CreateObject("Ump").AddComponent<UmpManager>();

    ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
    EXPECT_EQ(world.ump->GetConsentStatus(), UmpStatus::Required);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(ConsentManager::IsFetching());

    world.form.Answer(ConsentFormAnswer::Close);  // no choice: a fresh form comes up
    ASSERT_TRUE(world.RunUntil([&] { return world.form.Presented() == 2; }));

    EXPECT_FALSE(ConsentManager::isPersonalized()) << "asked as in the EEA, no choice yet";
    world.form.Answer(ConsentFormAnswer::Consent);
    world.Run(2.0f);
    EXPECT_TRUE(ConsentManager::isEurArea());
    EXPECT_TRUE(ConsentManager::isPersonalized()) << "the choice took effect";
    EXPECT_EQ(world.form.Presented(), 2) << "with a choice made the fresh form is only kept";
    EXPECT_FALSE(world.form.Showing());
    EXPECT_EQ(world.ump->GetConsentStatus(), UmpStatus::Obtained);
    EXPECT_NE(requester.LoadedForm(), nullptr);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(UmpManagerTest, SdkErrorsGoToTheErrorLog) {
    LogCapture log;
    ConsentWorld world([](ConsentSimSettings& s) { s.updateError = true; });
    world.engine->CreateObject("Ump").AddComponent<UmpManager>();
    world.Run(1.0f);
    EXPECT_TRUE(log.Contains("Consent information update failed (simulated fault)"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(world.form.Presented(), 0);
}

TEST(UmpManagerTest, AnswersAfterItsObjectIsGoneShowNoMoreForms) {
    ConsentWorld world(OutsideEea);
    GameObject& object = world.engine->CreateObject("Ump");
    object.AddComponent<UmpManager>();
    ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));

    world.engine->Destroy(object);
    world.Frame();
    world.form.Answer(ConsentFormAnswer::Close);
    world.Run(2.0f);
    EXPECT_EQ(world.form.Presented(), 1);
}

}  // namespace
}  // namespace lh
