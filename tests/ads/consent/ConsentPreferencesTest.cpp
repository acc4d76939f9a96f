// The consent-settings button: visible only once consent is obtained; a press shows the loading
// panel, forgets the stored choice and asks again, and the answer comes back through the queue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/ConsentPreferences.hpp"
#include "ads/consent/ConsentWorld.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/ui/Button.hpp"

namespace lh {
namespace {

using sdk::firebase::ConsentStatus;
using sdk::firebase::ConsentType;
using sdk::sim::ConsentFormAnswer;
using test::ConsentWorld;

// The button, its loading panel (hidden) and the behaviour, as a scene lays them out.
struct SettingsUi {
    explicit SettingsUi(Engine& engine)
        : button(engine.CreateObject("ConsentSettingsBtn").AddComponent<Button>()),
          panel(engine.CreateObject("ConsentLoading")),
          preferences(
              engine.CreateObject("ConsentPreferences").AddComponent<ConsentPreferences>()) {
        panel.SetActive(false);
        preferences.SettingsBtn = &button;
        preferences.LoadingPanel = &panel;
    }
    bool ButtonShown() const { return button.gameObject().activeSelf(); }

    Button& button;
    GameObject& panel;
    ConsentPreferences& preferences;
};

TEST(ConsentPreferencesTest, ButtonShowsOnlyOnceConsentIsObtained) {
    const struct {
        const char* stored;
        bool shown;
    } cases[] = {{"", false}, {"NotRequired", false}, {"Required", false}, {"Obtained", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ConsentWorld world({}, c.stored);
        SettingsUi ui(*world.engine);
        world.Frame();
        EXPECT_EQ(ui.ButtonShown(), c.shown);
    }
}

TEST(ConsentPreferencesTest, TwoQuickPressesAskOnceAndTheAnswerHidesThePanel) {
    ConsentWorld world({}, "Obtained");
    SettingsUi ui(*world.engine);
    world.Frame();
    ASSERT_TRUE(ui.ButtonShown());

    ui.preferences.OpenSettings();
    ui.preferences.OpenSettings();
    EXPECT_TRUE(ui.panel.activeSelf());
    EXPECT_EQ(world.ump->GetConsentStatus(), sdk::ump::ConsentStatus::Unknown)
        << "the stored choice is forgotten";
    EXPECT_EQ(world.PendingAnswers("consent information updated"), 1) << "one request only";
    EXPECT_EQ(world.KitLines(), std::vector<std::string>{"Fetching Consent"});

    // Asked again, the European user sees the form; the panel stays while it is up.
    ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
    EXPECT_TRUE(ui.panel.activeSelf());
    world.form.Answer(ConsentFormAnswer::Consent);
    ASSERT_TRUE(world.RunUntil([&] { return !ui.panel.activeSelf(); }));
    world.Run(0.5f);

    EXPECT_TRUE(ui.ButtonShown());
    EXPECT_EQ(world.form.Presented(), 1);
    EXPECT_FALSE(ConsentManager::IsFetching());
    const std::vector<test::RecordingFirebase::Consent> granted = {
        {{ConsentType::AdStorage, ConsentStatus::Granted},
         {ConsentType::AnalyticsStorage, ConsentStatus::Granted}}};
    EXPECT_EQ(world.firebase.Consents(), granted) << "Firebase hears the choice once";
}

TEST(ConsentPreferencesTest, ClosingTheFormWithoutAChoiceHidesTheButton) {
    ConsentWorld world({}, "Obtained");
    SettingsUi ui(*world.engine);
    world.Frame();
    ui.preferences.OpenSettings();
    ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
    world.form.Answer(ConsentFormAnswer::Close);
    ASSERT_TRUE(world.RunUntil([&] { return !ui.panel.activeSelf(); }));
    EXPECT_FALSE(ui.ButtonShown()) << "the reset left consent Required";
}

TEST(ConsentPreferencesTest, AFamilyAppAsksAsUnderTheAgeOfConsent) {
    const struct {
        bool family;
        sdk::ump::ConsentStatus after;  // the consent service's answer for a European user
    } cases[] = {{false, sdk::ump::ConsentStatus::Obtained},
                 {true, sdk::ump::ConsentStatus::NotRequired}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        test::WorldOptions options;
        options.managerFields = {{"IsForFamily", c.family}};
        test::KitWorld world(options);
        world.StartKit();
        SettingsUi ui(*world.engine);
        world.Frame();
        ui.preferences.OpenSettings();
        world.Run(3.0f);  // the headless form, when one shows, answers Consent
        EXPECT_FALSE(ui.panel.activeSelf());
        EXPECT_EQ(world.sims->Ump().GetConsentStatus(), c.after);
    }
}

// The test panel's request is running: the press is turned away by ConsentManager, yet its
// panel ends hidden once that request ends, or after a while when it (or its own) never does.
TEST(ConsentPreferencesTest, APressWhileAnotherRequestRunsEndsWithThePanelHidden) {
    {
        ConsentWorld world({}, "Obtained");
        SettingsUi ui(*world.engine);
        world.Frame();
        ASSERT_TRUE(ConsentManager::GatherConsent(false, false, nullptr));
        LogCapture log;
        ui.preferences.OpenSettings();
        EXPECT_TRUE(ui.panel.activeSelf());
        EXPECT_TRUE(log.Contains("another consent request is running"));
        ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
        world.form.Answer(ConsentFormAnswer::Consent);
        EXPECT_TRUE(world.RunUntil([&] { return !ui.panel.activeSelf(); }));
        EXPECT_TRUE(ui.ButtonShown());
    }
    for (bool ownRequest : {false, true}) {
        SCOPED_TRACE(ownRequest ? "its own request never ends" : "the other request never ends");
        ConsentWorld world([](sdk::sim::ConsentSimSettings& s) { s.neverAnswer = true; });
        SettingsUi ui(*world.engine);
        world.Frame();
        if (!ownRequest) {
            ASSERT_TRUE(ConsentManager::GatherConsent(false, false, nullptr));
        }
        ui.preferences.OpenSettings();
        world.Run(ConsentPreferences::kWaitForRunningSeconds - 1);
        EXPECT_TRUE(ui.panel.activeSelf()) << "still waiting";
        LogCapture log;
        world.Run(2);
        EXPECT_FALSE(ui.panel.activeSelf());
        EXPECT_TRUE(log.Contains("did not end"));
    }
}

// Whatever the user answers the second time is what Firebase's consent mode ends up with.
TEST(ConsentPreferencesTest, ARefusalAfterAConsentDeniesFirebasesStorage) {
    ConsentWorld world({}, "Obtained");
    SettingsUi ui(*world.engine);
    world.Frame();
    for (ConsentFormAnswer answer : {ConsentFormAnswer::Consent, ConsentFormAnswer::DoNotConsent}) {
        ui.preferences.OpenSettings();
        ASSERT_TRUE(world.RunUntil([&] { return world.form.Showing(); }));
        world.form.Answer(answer);
        ASSERT_TRUE(world.RunUntil([&] { return !ui.panel.activeSelf(); }));
        world.Run(0.2f);
    }
    EXPECT_TRUE(ConsentManager::isEurArea());
    EXPECT_FALSE(ConsentManager::isPersonalized());
    ASSERT_FALSE(world.firebase.Consents().empty());
    const test::RecordingFirebase::Consent denied = {
        {ConsentType::AdStorage, ConsentStatus::Denied},
        {ConsentType::AnalyticsStorage, ConsentStatus::Denied}};
    EXPECT_EQ(world.firebase.Consents().back(), denied);
}

}  // namespace
}  // namespace lh
