/*
 * Connects a panel of test buttons to the ads manager, the consent manager and the kit inspector.
 * The ad and privacy policy buttons first go through the Ads helper, which returns the manager or
 * logs why the press does nothing. Consent and the inspector do not use that helper. A paid reward
 * comes back through a callback to AddReward, which keeps the panel's count and its label in step.
 */
#include "ads/TestAds.hpp"

#include <string>

#include "ads/AdsManager.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/KitInspector.hpp"
#include "ads/MonetizationLogger.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {

constexpr const char* kRewardCountPrefix = "Reward Count : ";

// The panel's operations all need the ads manager; without one the press is reported and skipped.
AdsManager* Ads(const TestAds& panel, const char* operation) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads)
        Log::Error("TestAds on '" + panel.gameObject().name() + "': no ads manager for " +
                   operation + "; nothing happens");
    // Null tells the caller to skip its operation. The error is already logged with the
    // operation's name, so callers add no message of their own.
    return ads;
}

}  // namespace

void TestAds::Register(TypeRegistry& registry) {
    registry.Register<TestAds>("TestAds")
        .Field("RewardCounter", &TestAds::RewardCounter)
        .Method("ShowConsentForm", &TestAds::ShowConsentForm)
        .Method("ShowInterstitial", &TestAds::ShowInterstitial)
        .Method("ShowRewarded", &TestAds::ShowRewarded)
        .Method("BannerShow", &TestAds::BannerShow)
        .Method("BannerHide", &TestAds::BannerHide)
        .Method("BannerDestroy", &TestAds::BannerDestroy)
        .Method("MrecShow", &TestAds::MrecShow)
        .Method("MrecHide", &TestAds::MrecHide)
        .Method("MrecDestroy", &TestAds::MrecDestroy)
        .Method("ShowAppOpen", &TestAds::ShowAppOpen)
        .Method("ShowPrivacyPolicy", &TestAds::ShowPrivacyPolicy)
        .Method("OpenInspector", &TestAds::OpenInspector)
        .Method("AddReward", &TestAds::AddReward);
}

void TestAds::ShowConsentForm() {
    // The completion may run on a consent SDK thread; the logger line is written from the
    // main-thread queue.
    ConsentManager::GatherConsent(false, false, [](sdk::ump::ConsentStatus, std::string message) {
        // The text is moved into the queued task because the completion may have returned, and its
        // parameter be gone, by the time the task runs.
        ThreadDispatcher::Enqueue(
            [message = std::move(message)] { MonetizationLogger::Log(message); });
    });
}

void TestAds::ShowInterstitial() {
    if (AdsManager* ads = Ads(*this, "ShowInterstitial"))
        ads->ShowInterstitial(kInterstitialPlacement);
}

void TestAds::ShowRewarded() {
    AdsManager* ads = Ads(*this, "ShowRewarded");
    if (!ads) return;
    // The reward may come after the panel is gone: it finds the panel through a Ref.
    ads->ShowRewarded(
        [self = Ref<TestAds>(this)] {
            // Uses the same method that a scene can wire to a reward event, so both ways add to
            // one count.
            if (TestAds* panel = self.Get()) panel->AddReward();
        },
        kRewardedPlacement);
}

void TestAds::AddReward() {
    // Raised before the label is looked up, so both outcomes report the new number: with a count
    // of 2, the next reward shows "Reward Count : 3", or the error names reward 3 when no label is
    // set.
    ++rewardCount;
    if (Text* counter = RewardCounter.Get()) {
        counter->text = kRewardCountPrefix + std::to_string(rewardCount);
        return;
    }
    Log::Error("TestAds on '" + gameObject().name() + "': RewardCounter is not set; reward " +
               std::to_string(rewardCount) + " is counted but not shown");
}

void TestAds::BannerShow() {
    if (AdsManager* ads = Ads(*this, "BannerShow")) ads->ShowBanner();
}

void TestAds::BannerHide() {
    if (AdsManager* ads = Ads(*this, "BannerHide")) ads->HideBanner();
}

void TestAds::BannerDestroy() {
    if (AdsManager* ads = Ads(*this, "BannerDestroy")) ads->DestroyBanner();
}

void TestAds::MrecShow() {
    if (AdsManager* ads = Ads(*this, "MrecShow")) ads->ShowMREC();
}

void TestAds::MrecHide() {
    if (AdsManager* ads = Ads(*this, "MrecHide")) ads->HideMREC();
}

void TestAds::MrecDestroy() {
    if (AdsManager* ads = Ads(*this, "MrecDestroy")) ads->DestroyMREC();
}

void TestAds::ShowAppOpen() {
    if (AdsManager* ads = Ads(*this, "ShowAppOpen")) ads->ShowAppOpen();
}

void TestAds::ShowPrivacyPolicy() {
    if (AdsManager* ads = Ads(*this, "ShowPrivacyPolicy")) ads->VisitPrivacyPolicy();
}

// Needs no check through Ads, so this button still calls the inspector when there is no ads
// manager.
void TestAds::OpenInspector() { KitInspector::Open(); }

}  // namespace lh
