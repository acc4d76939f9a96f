// The kit's flags from the stored preferences and the engine, the developer gesture, and the
// sample ad unit ids.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/AdsTestSupport.hpp"
#include "platform/core/Engine.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"

namespace lh {
namespace {

using Shown = java::HeadlessToastPresenter::Shown;

// An engine over a counting store, with the desktop's Android emulation showing toasts.
class AdConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Install hands back the runtime it replaces. TearDown puts that one back, so the
        // emulation, which shows its toasts through this fixture's presenter, does not stay
        // installed for later tests.
        m_previousRuntime = java::JavaRuntime::Install(
            std::make_shared<java::AndroidEmulation>(m_dataDir.Path(), m_toasts, m_wifi));
    }
    void TearDown() override { java::JavaRuntime::Install(m_previousRuntime); }

    // Starts (or restarts) the app; the stored values survive a restart, the engine does not.
    Engine& Start(bool developmentBuild, std::optional<bool> internet = true) {
        // The old engine is destroyed before the new one is built, so two are never alive
        // together. The AdConstants calls take no engine argument, so which engine they answer for
        // depends on this.
        m_engine.reset();
        Engine::Options options;
        DeviceSettings settings;
        settings.developmentBuild = developmentBuild;
        settings.internetOverride = internet;
        options.device = std::make_unique<Device>(settings);
        // The store is new on each start, but it works on the fixture's m_stored and m_saves. That
        // is how values and the save count carry over a restart.
        options.prefs = std::make_unique<test::CountingPreferenceStore>(m_saves, m_stored);
        m_engine = std::make_unique<Engine>(std::move(options));
        return *m_engine;
    }

    test::TempDir m_dataDir;
    java::HeadlessToastPresenter m_toasts;
    java::HeadlessWifiPickerPresenter m_wifi;
    std::shared_ptr<java::JavaRuntime> m_previousRuntime;
    MemoryPreferenceStore m_stored;
    int m_saves = 0;
    // Declared last and so destroyed first, while the stored values and the save counter its
    // preference store works on still exist.
    std::unique_ptr<Engine> m_engine;
};

TEST_F(AdConstantsTest, FlagsCountOnlyAStoredOne) {
    Engine& engine = Start(false);
    // Nothing has been stored yet, so a missing key has to read as false for all three flags.
    EXPECT_FALSE(AdConstants::AdsRemoved());
    EXPECT_FALSE(AdConstants::PolicyAccepted());
    EXPECT_FALSE(AdConstants::IsDebugBuild());

    struct Case {
        const char* key;
        bool (*flag)();
    };
    for (const Case& c : {Case{AdConstants::kRemoveAdsKey, &AdConstants::AdsRemoved},
                          Case{AdConstants::kPrivacyPolicyKey, &AdConstants::PolicyAccepted},
                          Case{AdConstants::kDevModeKey, &AdConstants::IsDebugBuild}}) {
        SCOPED_TRACE(c.key);
        // A flag is on for exactly 1. A plain nonzero test would wrongly pass for 2 and -1.
        for (int value : {2, -1, 0}) {
            engine.prefs().SetInt(c.key, value);
            EXPECT_FALSE(c.flag()) << value;
        }
        engine.prefs().SetInt(c.key, 1);
        EXPECT_TRUE(c.flag());
    }
}

TEST_F(AdConstantsTest, DevelopmentBuildIsDebugWithoutDevMode) {
    Start(true);
    // No dev mode key is stored here, so the answer comes from the device's development build
    // setting alone.
    EXPECT_TRUE(AdConstants::IsDebugBuild());
}

TEST_F(AdConstantsTest, InternetFollowsTheEngine) {
    Start(false, true);
    EXPECT_TRUE(AdConstants::InternetAvailable());
    Start(false, false);
    EXPECT_FALSE(AdConstants::InternetAvailable());
}

TEST_F(AdConstantsTest, ShowAppOpenAfterwardsIsFalseOnlyOnTheVeryFirstCall) {
    Start(false);
    // The first call leaves a mark in the preferences and the second one finds it. After the
    // restart below the mark is still there, so even a new engine's first call returns true.
    EXPECT_FALSE(AdConstants::ShowAppOpenAfterwards());
    EXPECT_TRUE(AdConstants::ShowAppOpenAfterwards());
    EXPECT_EQ(m_saves, 0) << "the key waits for the next save by anyone";
    Start(false);
    EXPECT_TRUE(AdConstants::ShowAppOpenAfterwards());
}

TEST_F(AdConstantsTest, AcceptPolicyStoresAndSaves) {
    Start(false);
    AdConstants::AcceptPolicy();
    EXPECT_TRUE(AdConstants::PolicyAccepted());
    EXPECT_EQ(m_saves, 1);
}

TEST_F(AdConstantsTest, DeveloperGestureSwitchesToDevModeAndQuitsThenRemovesAds) {
    Engine& release = Start(false);
    AdConstants::SwitchToDebugMode();
    EXPECT_EQ(release.prefs().GetInt(AdConstants::kDevModeKey), 1);
    // One gesture takes one step only: dev mode was off, so it is switched on and the ads stay.
    EXPECT_FALSE(AdConstants::AdsRemoved());
    EXPECT_TRUE(release.device().QuitRequested());
    EXPECT_EQ(m_saves, 1);
    EXPECT_EQ(m_toasts.ShownToasts(), (std::vector<Shown>{{"Debug Mode Enabled", false}}));

    // Still a release build, so the debug flag below can only come from the stored dev mode key.
    // That flag sends the second gesture down the other path, which removes the ads.
    Engine& restarted = Start(false);
    EXPECT_TRUE(AdConstants::IsDebugBuild());
    AdConstants::SwitchToDebugMode();
    EXPECT_TRUE(AdConstants::AdsRemoved());
    // The restart made a new device, so the first gesture's quit request is gone and the second
    // must not make one.
    EXPECT_FALSE(restarted.device().QuitRequested());
    // The counter runs across both starts: one save for each gesture.
    EXPECT_EQ(m_saves, 2);
    EXPECT_EQ(m_toasts.ShownToasts(),
              (std::vector<Shown>{{"Debug Mode Enabled", false}, {"Ads Removed", false}}));
}

TEST(AdConstantsIdTest, SampleAdUnitIdsByFormat) {
    // Banner and MREC share one id. An empty optional equals only another empty one, so the last
    // two rows demand that no id at all is returned.
    const std::vector<std::pair<AdFormat, std::optional<std::string>>> cases = {
        {AdFormat::Banner, "ca-app-pub-3940256099942544/6300978111"},
        {AdFormat::MREC, "ca-app-pub-3940256099942544/6300978111"},
        {AdFormat::Interstitial, "ca-app-pub-3940256099942544/1033173712"},
        {AdFormat::Rewarded, "ca-app-pub-3940256099942544/5224354917"},
        {AdFormat::AppOpen, "ca-app-pub-3940256099942544/9257395921"},
        {AdFormat::NativeAd, "ca-app-pub-3940256099942544/2247696110"},
        {AdFormat::RewardedInt, std::nullopt},
        {static_cast<AdFormat>(7), std::nullopt},
    };
    for (const auto& [format, id] : cases)
        EXPECT_EQ(AdConstants::GetAdmobTestID(format), id) << ToString(format);
}

}  // namespace
}  // namespace lh
