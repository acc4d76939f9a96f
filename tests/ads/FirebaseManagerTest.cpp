// FirebaseManager's start-up flag is the one the revenue reports obey.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/FirebaseManager.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/FirebaseReadiness.hpp"
#include "platform/core/Engine.hpp"
#include "platform/sdk/Firebase.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {
namespace {

// Checks that an AdMob revenue report reaches Firebase only once the shared readiness flag is set,
// and that the flag lasts no longer than its engine. The fake records event names and drops their
// parameters; its dependency check never calls back, so it completes no start-up by itself. The
// test reports once before and once after another thread sets the flag, then builds a second
// engine and reads the flag again.
class EventNames final : public sdk::Firebase {
public:
    void CheckAndFixDependenciesAsync(
        std::function<void(sdk::firebase::DependencyStatus)>) override {}
    sdk::firebase::App DefaultInstance() override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(
        const std::map<sdk::firebase::ConsentType, sdk::firebase::ConsentStatus>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name, const std::vector<sdk::firebase::Parameter>&) override {
        names.emplace_back(name);
    }
    std::vector<std::string> names;
};

TEST(FirebaseManagerTest, RevenueReportsWaitForHasInitializedSetFromAnyThread) {
    const sdk::admob::AdValue paid{1000, "USD"};
    const AdImpressionData banner("unit", AdFormat::Banner);
    EventNames firebase;
    {
        // The scope ends this engine before the next is built; the fake is declared outside it, so
        // the pointer stored in the services outlives its use here.
        Engine engine;
        sdk::SdkServices::Current().firebase = &firebase;
        EXPECT_FALSE(FirebaseManager::hasInitialized().load());
        AnalyticsManager::ReportRevenue_Admob(&paid, banner);
        EXPECT_TRUE(firebase.names.empty());

        // The start-up continuation runs on an SDK task thread and holds the shared flag.
        std::thread([flag = FirebaseReadiness::SharedFlag()] { flag->store(true); }).join();
        // join() has returned, so the store is visible without waiting.
        EXPECT_TRUE(FirebaseManager::hasInitialized().load());
        AnalyticsManager::ReportRevenue_Admob(&paid, banner);
        // Exactly one name: the earlier report was dropped, not queued for later.
        EXPECT_EQ(firebase.names, std::vector<std::string>{"ad_impression"});
    }
    Engine next;
    EXPECT_FALSE(FirebaseManager::hasInitialized().load()) << "a new engine starts fresh";
}

}  // namespace
}  // namespace lh
