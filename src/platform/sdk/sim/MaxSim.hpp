#pragma once
// The MAX SDK on the desktop: its calls become requests to the shared simulated ad service,
// and the service's answers become MAX's global events on simulator threads.

#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/Max.hpp"
#include "platform/sdk/sim/AdService.hpp"

namespace lh::sdk::sim {

/// Simulated MAX. Thread-safe. `service` must outlive it; no event runs once its destructor has
/// returned. Ads load only after a successful start-up, which needs an SDK key.
class MaxSim final : public Max {
public:
    /// What the kit told the SDK.
    struct Configuration {
        std::vector<std::string> testDeviceAdvertisingIds;  ///< test devices
        bool verboseLogging = false;                        ///< extra debug lines
        bool ageRestrictedUser = false;                     ///< the user is a child
        bool hasUserConsent = false;                        ///< personalised ads allowed
        std::string sdkKey;                                 ///< the app's key
        bool initialized = false;                           ///< start-up completed successfully
    };

    /// The label and amount of every simulated reward.
    static constexpr const char* kRewardLabel = "coins";
    static constexpr int kRewardAmount = 1;

    /// MAX on `service`.
    explicit MaxSim(AdService& service);
    /// No event runs once this returns; not copyable.
    ~MaxSim() override;
    MaxSim(const MaxSim&) = delete;
    MaxSim& operator=(const MaxSim&) = delete;

    /// The configuration calls: stored (see GetConfiguration); verbose logging adds debug lines.
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) override;
    void SetVerboseLogging(bool enabled) override;
    void SetIsAgeRestrictedUser(bool ageRestricted) override;
    void SetHasUserConsent(bool hasConsent) override;
    void SetSdkKey(const std::string& sdkKey) override;
    /// Succeeds after the init latency when an SDK key is set, else fails with an error line.
    void InitializeSdk(const std::vector<std::string>& adUnitIds) override;
    using Max::InitializeSdk;

    /// Banner-type views; units listed in the settings' mrecAdUnits are 300 x 250 MRECs.
    void CreateBanner(const std::string& adUnitId, max::BannerPosition position) override;
    void StartBannerAutoRefresh(const std::string& adUnitId) override;
    void SetBannerWidth(const std::string& adUnitId, float width) override;
    void ShowBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;

    /// Full-screen ads: one loading or loaded ad per unit; a load while loading is ignored.
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    using Max::ShowInterstitial;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;
    using Max::ShowRewardedAd;

    /// The configuration so far.
    Configuration GetConfiguration() const;

    /// The state that outlives calls (for the callbacks in the source).
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
