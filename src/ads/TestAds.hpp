#pragma once
// A panel of buttons that exercises every ad operation of the ads manager and the consent flow.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Text;
class TypeRegistry;

/// Every operation is bound to a button of the panel. Main thread only.
class TestAds final : public Behaviour {
public:
    /// Registers the type, its scene field and its button methods.
    static void Register(TypeRegistry& registry);

    /// Shows the number of rewards paid.
    Ref<Text> RewardCounter;
    /// Rewards paid since the panel was created; not stored.
    int rewardCount = 0;

    /// One consent request; its completion message goes to the maker's logger.
    void ShowConsentForm();
    void ShowInterstitial();
    /// A rewarded ad whose reward counts one more on the panel.
    void ShowRewarded();
    void BannerShow();
    void BannerHide();
    void BannerDestroy();
    void MrecShow();
    void MrecHide();
    void MrecDestroy();
    void ShowAppOpen();
    void ShowPrivacyPolicy();
    /// Opens the kit inspector over the game.
    void OpenInspector();

    /// One more reward paid: counts it and shows "Reward Count : N". Also what a scene wires to
    /// a rewarded adapter's reward event.
    void AddReward();

    /// Placement names of the panel's requests.
    static constexpr const char* kInterstitialPlacement = "TestAds";
    static constexpr const char* kRewardedPlacement = "TestAds_Count";
};

}  // namespace lh
