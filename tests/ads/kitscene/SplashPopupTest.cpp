// The splash behaviour and the privacy-policy button: the policy is stored and saved before
// any network starts, every start and every Accept adds a run of the start-up routine, and
// both buttons reach the ads manager's privacy-policy link.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/SplashPopup.hpp"
#include "ads/kitscene/KitSceneTestWorld.hpp"
#include "platform/core/Log.hpp"

namespace lh {
namespace {

using test::KitSceneWorld;

// Counts the callbacks still waiting in the manual simulator whose description contains `what`.
// While the SDK clock is held nothing is answered, so each start request leaves one
// "initialization complete" entry behind and the count tells how often a network was asked to
// start.
int Pending(KitSceneWorld& world, std::string_view what) {
    int n = 0;
    for (const auto& p : world.Manual().PendingCallbacks())
        if (p.description.find(what) != std::string::npos) ++n;
    return n;
}

// At every save: was the policy stored, had AdMob been asked to start?
class SaveWatcher final : public PreferenceStore {
public:
    // The state as it stood during one Save call; comparing these moments is how the test proves
    // the order of storing, saving and starting.
    struct Snapshot {
        bool policyStored;
        bool admobAsked;
    };
    // `values` is the store the reads and writes really go to, so the test sees the same numbers
    // through `world.prefs` as the engine does through the watcher.
    SaveWatcher(KitSceneWorld& world, MemoryPreferenceStore& values)
        : m_world(world), m_values(values) {}
    int GetInt(std::string_view key, int defaultValue) const override {
        return m_values.GetInt(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override { m_values.SetInt(key, value); }
    bool HasKey(std::string_view key) const override { return m_values.HasKey(key); }
    // Records the moment rather than passing the save on. AdMob counts as asked while its
    // completion is pending, which holds only with the SDK clock held: a completion already
    // released would look like a network never asked.
    void Save() override {
        saves.push_back({m_values.GetInt(AdConstants::kPrivacyPolicyKey, 0) == 1,
                         Pending(m_world, "AdMob initialization complete") > 0});
    }
    void DeleteKey(std::string_view key) override { m_values.DeleteKey(key); }
    void DeleteAll() override { m_values.DeleteAll(); }

    std::vector<Snapshot> saves;

private:
    // Both refer into the test's world, whose engine owns this watcher once SetPrefs has taken it;
    // the watcher owns neither.
    KitSceneWorld& m_world;
    MemoryPreferenceStore& m_values;
};

const nlohmann::json kSplash =
    nlohmann::json::array({{{"name", "Splash"}, {"components", {{{"type", "SplashPopup"}}}}}});

TEST(SplashPopup,
     FreshInstallStoresAndSavesThePolicyBeforeTheFirstNetworkStartsAndStartsEachNetworkOnce) {
    KitSceneWorld world;
    world.HoldSdkClock(true);  // the networks are only asked to start, never answer
    auto store = std::make_unique<SaveWatcher>(world, world.prefs);
    // Taken before the pointer moves into the engine, because `store` is empty afterwards. The
    // reference stays good as long as the engine keeps this store.
    SaveWatcher& watcher = *store;
    // The watcher goes in before the kit and the splash are built, so that a save made while they
    // start is recorded too.
    world.engine->SetPrefs(std::move(store));
    ASSERT_EQ(world.AddKit(), "");
    ASSERT_EQ(world.Build(kSplash), "");

    world.Frame();  // both starts run before the first frame
    EXPECT_TRUE(AdConstants::PolicyAccepted());
    bool savedBeforeAdmob = false;
    // One save with the policy stored and AdMob not yet asked is enough. Snapshots {false, false}
    // and {true, true} alone would fail: the first saved too little, the second too late.
    for (const auto& save : watcher.saves)
        if (save.policyStored && !save.admobAsked) savedBeforeAdmob = true;
    EXPECT_TRUE(savedBeforeAdmob);

    // Only the SDK clock is held; the game's own time still runs, and 1.1 s takes it past the
    // moment AdMob is asked to start. The request then stays pending, so a second one would show
    // as a count of 2.
    world.Run(1.1f);
    // The manager's run and the splash's both ask; a second start would re-request and
    // destroy the ads the first one made ready.
    EXPECT_EQ(Pending(world, "AdMob initialization complete"), 1);
    // By 2.1 s in all, MAX must have been asked as well, and likewise just once.
    world.Run(1.0f);
    EXPECT_EQ(Pending(world, "MAX initialization complete"), 1);
}

TEST(SplashPopup, AcceptStartsNoNetworkAgain) {
    KitSceneWorld world;
    world.HoldSdkClock(true);
    ASSERT_EQ(world.AddKit(), "");
    ASSERT_EQ(world.Build(kSplash), "");
    world.Frame();
    // Accept adds a further run of the start-up routine while the earlier ones are still waiting,
    // so several runs reach the AdMob step and the count of 1 shows that only one of them starts
    // it.
    world.engine->Find("Splash")->GetComponent<SplashPopup>()->Accept();
    world.Run(1.1f);
    EXPECT_EQ(Pending(world, "AdMob initialization complete"), 1);
}

TEST(SplashPopup, WithoutAnAdsManagerThePolicyIsStillStoredAndTheMissingManagerNamed) {
    KitSceneWorld world;
    // Capturing begins before the scene is built, since the message is logged as the splash
    // starts.
    LogCapture log;
    // AddKit is left out on purpose: the splash has to store the policy without help from a
    // manager, and then say on which object it found none.
    ASSERT_EQ(world.Build(kSplash), "");
    world.Frame();
    EXPECT_TRUE(AdConstants::PolicyAccepted());
    EXPECT_TRUE(log.Contains("SplashPopup on 'Splash': no ads manager"));
}

TEST(SplashPopup, BothPolicyButtonsOpenTheAddressOrToastThatItIsMissing) {
    // Two components times two settings give four cases, each in a fresh world so that no opened
    // address or toast carries over.
    for (const std::string type : {"SplashPopup", "PrivacyPolicyBtn"}) {
        for (const bool withAddress : {true, false}) {
            SCOPED_TRACE(type + (withAddress ? " with address" : " without"));
            test::WorldOptions options;
            options.managerFields = {
                {"PrivacyPolicy", withAddress ? "https://example.com/privacy" : ""}};
            KitSceneWorld world(std::move(options));
            std::vector<std::string> opened;
            // Stands in for the device's browser: it keeps the address and reports success, so
            // nothing is really opened.
            world.engine->device().SetUrlOpener([&](std::string_view url) {
                opened.emplace_back(url);
                return true;
            });
            ASSERT_EQ(world.AddKit(), "");
            nlohmann::json button = nlohmann::json::parse(R"([{"name": "Policy", "components": [
                {"type": "TYPE"},
                {"type": "Button", "fields": {"onClick": [{"target": "@.#TYPE", "method": "VisitWebsite"}]}}]}])");
            // The placeholder TYPE occurs twice and both must change together: the component that
            // is built, and the onClick target that finds it on the same object. For the splash
            // the target becomes "@.#SplashPopup".
            button[0]["components"][0]["type"] = type;
            button[0]["components"][1]["fields"]["onClick"][0]["target"] = "@.#" + type;
            ASSERT_EQ(world.Build(button), "");
            world.Frame();
            world.Click("Policy");
            if (withAddress) {
                // Exactly one of the two outcomes is allowed per click: an address is opened
                // without a toast, or a toast is shown and nothing is opened.
                EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
                EXPECT_TRUE(world.toasts.ShownToasts().empty());
            } else {
                EXPECT_TRUE(opened.empty());
                const std::vector<java::HeadlessToastPresenter::Shown> expected = {
                    {"PrivacyPolicy is missing!", false}};
                EXPECT_EQ(world.toasts.ShownToasts(), expected);
            }
        }
    }
}

}  // namespace
}  // namespace lh
