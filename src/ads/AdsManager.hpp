#pragma once
// The kit's facade: the one ads manager that survives every scene, starts both networks, routes
// every request MAX first and AdMob second, paces app-open ads and hands rewards back.

#include <functional>
#include <optional>
#include <string>

#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdViewPosition.hpp"
#include "ads/networks/AdsManagerHooks.hpp"
#include "ads/networks/BannerWidth.hpp"
#include "ads/networks/MaxBannerPosition.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class AdNetworkAdmob;
class AdNetworkAppLovin;
class TypeRegistry;

/// The ads manager behaviour. Main thread only.
class AdsManager final : public Behaviour, public AdsManagerHooks {
public:
    static constexpr const char* Version = "2.5.1";
    static constexpr const char* Release_Date = "February 28, 2024";

    /// Registers the type, its scene fields and its button methods.
    static void Register(TypeRegistry& registry);

    // Configuration, set in the scene.
    bool IsForFamily = false;
    bool TestAds = false;
    std::string AppID;
    std::string BannerID, MrecID, InterstitialID, RewardedID, AppOpenID;
    std::string MaxSDKKey;
    std::string MaxBanner, MaxMRec, MaxInterstitial, MaxRewarded;
    BannerWidth BannerSize = BannerWidth::Full;
    AdViewPosition BannerPos = AdViewPosition::Bottom;
    AdViewPosition MrecPos = AdViewPosition::BottomLeft;
    std::string MoreGames;

    // The game's wishes: a banner / an MREC wanted on screen.
    bool BannerStatus = false;
    bool MrecStatus = false;

    /// The surviving ads manager of the running engine, or null.
    static AdsManager* Instance();

    // Lifecycle.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    /// Starts a new, independent run of the start-up routine.
    void Initialize_AdNetworks();
    /// Device memory in GB, rounded up to a tenth; measured once.
    float Ram();
    /// The device's advertising identifier from the maker's Java class, or none on any failure.
    static std::optional<std::string> GetAdvertisingID();
    /// Kept for the game's side; has no effect.
    static void PassAdjustConsentParameters();
    /// The consent flags changed (ConsentManager::ReadStoredConsent): MAX and Firebase's
    /// consent mode hear the new choice, and once the device facts went out, they go out again
    /// with it. AdMob reads the flags at every request by itself.
    void OnConsentChanged();

    // Banners and MRECs.
    void ShowBanner() override;
    void HideBanner();
    void DestroyBanner();
    void RepositionBanner(AdViewPosition pos, BannerWidth width);
    void ShowMREC();
    void HideMREC();
    void DestroyMREC() override;
    void RepositionMREC(AdViewPosition newPos);
    void HideAllBanners() override;
    void ResumeAllBanners() override;
    /// BannerPos as the MAX SDK places banners.
    MaxBannerPosition MaxBannerPos() const;

    // Interstitials.
    /// Clears any pending reward, then asks MAX, then AdMob.
    void ShowInterstitial(const std::string& placementName);
    /// An interstitial that pays `onReward` when it closes.
    void ShowInterstitial(std::function<void()> onReward, const std::string& placementName);
    /// AdMob only, under the interstitial timer.
    void ShowInterstitial_Static(const std::string& placementName);
    /// AdMob only, paying `onReward` when it closes; no timer check.
    void ShowInterstitial_Static(std::function<void()> onReward, const std::string& placementName);
    /// An interstitial is ready on either network and the timer allows it; starts no load.
    bool HasInterstitial() const;
    bool ReadyForNextInterstitial() const;
    void ResetInterstitialTime();
    /// Offered to the game; has no effect.
    void ExtendInterstitialTime();
    AdFormat InterstitialType() const override;

    // Rewarded ads.
    /// Shows a rewarded ad (MAX, then AdMob, then a reward-paying interstitial); `UserReward`
    /// runs on the main thread once the reward is earned.
    void ShowRewarded(std::function<void()> UserReward, const std::string& placementName);
    void InvokeReward() override;
    bool HasRewarded() const;
    bool HasAnyRewarded() const;

    // App-open ads (AdMob only).
    void SetAppOpenAutoShow(bool value);
    /// The app-state notification, on the main thread: foreground brings back what the
    /// background took and shows the app-open ad.
    void OnAppStateChanged(sdk::admob::AppState state) override;
    void ShowAppOpen();
    void ExtendAppOpenTime() override;
    void OnNetworkStarted() override;

    // Links.
    void VisitPrivacyPolicy();
    std::string RateUsLink() const;

    // What the adapters read.
    bool GetTestAds() const override { return TestAds; }
    bool GetIsForFamily() const override { return IsForFamily; }
    std::string GetBannerID() const override { return BannerID; }
    std::string GetMrecID() const override { return MrecID; }
    std::string GetInterstitialID() const override { return InterstitialID; }
    std::string GetRewardedID() const override { return RewardedID; }
    std::string GetAppOpenID() const override { return AppOpenID; }
    std::string GetMaxSDKKey() const override { return MaxSDKKey; }
    std::string GetMaxBanner() const override { return MaxBanner; }
    std::string GetMaxMRec() const override { return MaxMRec; }
    std::string GetMaxInterstitial() const override { return MaxInterstitial; }
    std::string GetMaxRewarded() const override { return MaxRewarded; }
    BannerWidth GetBannerSize() const override { return BannerSize; }
    AdViewPosition GetBannerPos() const override { return BannerPos; }
    AdViewPosition GetMrecPos() const override { return MrecPos; }
    bool GetMrecStatus() const override { return MrecStatus; }
    std::optional<std::string> AdvertisingID() const override { return GetAdvertisingID(); }

    // The MAX fallback hooks; empty until the start-up routine's last step.
    const std::function<void()>& OnMaxBannerLoaded() const override { return m_onMaxBannerLoaded; }
    const std::function<void()>& OnMaxBannerFailed() const override { return m_onMaxBannerFailed; }
    const std::function<void()>& OnMaxMrecLoaded() const override { return m_onMaxMrecLoaded; }
    const std::function<void()>& OnMaxMrecFailed() const override { return m_onMaxMrecFailed; }

    /// Engine time used for pacing (scaled game time since start).
    static float GameTime();

    /// The pending reward and the pacing timers, for the kit inspector; reading changes nothing.
    struct PacingState {
        bool rewardPending = false;
        float gameTime = 0;           ///< seconds of game time
        float interstitialTimer = 0;  ///< interstitials while game time is above it
        float appOpenTimer = 0;       ///< app-open ads while game time is above it
        int nextAppOpenDelay = 0;     ///< seconds each push of the app-open timer adds
        bool bannerWanted = false, mrecWanted = false;
        /// MAX's consecutive load failures per format (the retry delay doubles with each).
        int maxInterstitialFailures = 0, maxRewardedFailures = 0;
        /// The "npa" extra of the request AdMob would send now; empty without the adapter.
        std::string admobNpa;
    };
    PacingState Pacing() const;

private:
    Routine Initialize_Routine();
    Routine HackRoutine();
    bool isFirstTime();
    void ReportDeviceInfo();
    void InstallMaxFallbackHooks();
    void ShowInterstitial();
    void PushAppOpenTimer();
    // The app is back in the foreground (main thread).
    void OnAppForeground();
    /// The adapter, or null with an error line naming `step` when the scene left it empty.
    AdNetworkAdmob* RequireAdmob(const char* step);
    AdNetworkAppLovin* RequireApplovin(const char* step);

    std::string PrivacyPolicy;
    Ref<AdNetworkAdmob> Admob;
    Ref<AdNetworkAppLovin> Applovin;
    int NextAppOpenDelay = 5;

    bool BannerWasActive = false;
    bool MrecWasActive = false;
    std::function<void()> m_onMaxBannerLoaded, m_onMaxBannerFailed;
    std::function<void()> m_onMaxMrecLoaded, m_onMaxMrecFailed;
    std::function<void()> OnRewardComplete;
    float InterstitialTimer = 0;
    float AppOpenTimer = 0;
    float RamSize = -1;
    bool m_removed = false;  // a later copy that removes itself
    bool m_deviceReported = false;  // the start-up routine sent the device facts
};

}  // namespace lh
