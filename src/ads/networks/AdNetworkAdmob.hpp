#pragma once
// The Google AdMob adapter: start-up, the anchored banner and the MREC, interstitials, rewarded
// and app-open ads. The ads manager drives it; AdMob fills in where MAX has nothing ready and
// alone serves app-open ads.
//
// Threads: the SDK raises every event and completion on threads of its own. Each handler here
// only packs what the event carries into an action for the main-thread queue; every field below
// is read and written on the main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/networks/AdImpressionData.hpp"
#include "ads/networks/AdNetworkBase.hpp"
#include "ads/networks/AdUnitJournal.hpp"
#include "platform/sdk/AdMob.hpp"

namespace lh {

class AdsManagerHooks;

/// The AdMob adapter behaviour, placed in the scene beside the ads manager. Main thread only.
class AdNetworkAdmob final : public AdNetworkBase {
public:
    AdNetworkAdmob();
    /// Queued work that arrives later finds the adapter gone.
    ~AdNetworkAdmob() override;
    /// Destroys the views and ads it holds and leaves the app-state notifications.
    void OnDestroy() override;
    AdNetworkAdmob(const AdNetworkAdmob&) = delete;
    AdNetworkAdmob& operator=(const AdNetworkAdmob&) = delete;

    // --- start-up and the ad request --------------------------------------------------------
    /// Sets the start options, starts the SDK and subscribes the ads manager to app-state
    /// notifications. Without the SDK: an error line, nothing more.
    void Initialize() override;
    /// A fresh request whose extra "npa" is "0" for personalised ads and "1" otherwise.
    sdk::admob::AdRequest CreateAdRequest() const;

    // --- banner and MREC --------------------------------------------------------------------
    /// After start-up: the banner is wanted; shows the existing view or requests one.
    void ShowBanner();
    /// Destroys the banner view; the banner is no longer wanted.
    void HideBanner();
    /// Destroys the banner view, if any; the banner is no longer wanted.
    void DestroyBanner();
    /// After start-up: shows the existing MREC view or requests one.
    void ShowMREC();
    /// Loads a fresh 300 x 250 view, whether or not start-up completed.
    void RequestMREC();
    /// Destroys the MREC view.
    void HideMREC();
    /// Destroys the MREC view, if any.
    void DestroyMREC();

    // --- full-screen ads --------------------------------------------------------------------
    /// True when a held interstitial can be shown now; with `doRequest` and none ready, a load
    /// starts (the answer stays false). False with nothing done before start-up completed.
    bool HasInterstitial(bool doRequest) override;
    /// As HasInterstitial, for rewarded ads.
    bool HasRewarded(bool doRequest) override;
    /// Shows the held interstitial; the caller asks HasInterstitial first. With none held the
    /// call is logged as an error and does nothing.
    void ShowInterstitial();
    /// Shows the held rewarded ad; the earned reward reaches the ads manager through the queue.
    /// With none held the call is logged as an error and does nothing.
    void ShowRewardedAd();
    /// Loads a rewarded ad; the one held is destroyed unless it has been shown (its reward and
    /// paid event may still come).
    void RequestRewardedAd();
    /// Loads an app-open ad for the current screen orientation.
    void RequestAppOpenAd();
    /// The SDK's completion of an app-open load; any thread (only queues).
    void AppOpenResponse(std::shared_ptr<sdk::admob::AppOpenAd> ad,
                         std::optional<sdk::admob::AdError> error);
    /// After start-up and unless one is on screen: shows the held app-open ad (hiding the
    /// banners first), or loads one when none is held and none is loading.
    void ShowAppOpen();

    /// The app came back to the foreground: a shown ad whose close has not come within
    /// kLostCloseSeconds counts as closed (the SDK may drop a show's events when the app goes to
    /// the background under it), so the next ad loads and the banner returns.
    void OnAppForeground();
    /// Shown ads kept for events that may still come (reward, paid after the close); bounded.
    std::size_t LingeringAdCount() const;

    /// Show the next app-open ad as soon as it arrives; cleared when used. Set from outside.
    bool ShowAppOpenOnLoad = false;

    /// Closed ads kept at most for their late reward or paid event; older ones are destroyed.
    static constexpr std::size_t kLingeringAds = 4;
    /// Game seconds after a return to the foreground before a show without a close counts as
    /// closed.
    static constexpr float kLostCloseSeconds = 2.0f;

private:
    // Shared with every queued action; the destructor clears `self`, so late work finds the
    // adapter gone. Only the main thread reads or writes `self`; SDK threads merely copy the
    // pointer to the block, which is thread-safe.
    struct Liveness {
        AdNetworkAdmob* self = nullptr;
        // Set before any SDK call and never changed: SDK handlers record into it directly.
        std::shared_ptr<AdUnitJournal> journal;
    };

    // Start-up. The completion arrives on an SDK thread, so it only holds the liveness block.
    static void HandleInitCompleteAction(const std::shared_ptr<Liveness>& liveness,
                                         const sdk::admob::InitializationStatus& status);
    void OnInitComplete();

    // Banner and MREC.
    void RequestBanner();
    // The load events carry the number of the view that raised them: one from a view that has
    // since been replaced must not destroy its successor.
    void BannerView_OnBannerAdLoaded(std::uint64_t viewNumber);
    void BannerView_OnBannerAdLoadFailed(std::uint64_t viewNumber, const sdk::admob::AdError& obj);
    void BannerView_OnAdPaid(const sdk::admob::AdValue& value);
    void MrecView_OnBannerAdLoaded(std::uint64_t viewNumber);
    void MrecView_OnBannerAdLoadFailed(std::uint64_t viewNumber, const sdk::admob::AdError& obj);
    void MrecView_OnAdPaid(const sdk::admob::AdValue& value);

    // Interstitial.
    void RequestInterstitial();
    void InterstitialLoadCallback(std::shared_ptr<sdk::admob::InterstitialAd> ad,
                                  std::optional<sdk::admob::AdError> loadError);
    void InterstitialAd_OnAdPaid(std::uint64_t number, const sdk::admob::AdValue& value);
    void InterstitialAd_OnAdImpressionRecorded(std::uint64_t number);
    void InterstitialAd_OnAdFullScreenContentClosed(std::uint64_t number);

    // Rewarded.
    void RewardedLoadCallback(std::shared_ptr<sdk::admob::RewardedAd> ad,
                              std::optional<sdk::admob::AdError> loadError);
    void RewardedAd_OnAdPaid(std::uint64_t number, const sdk::admob::AdValue& value);
    void RewardedAd_OnAdImpressionRecorded(std::uint64_t number);
    void RewardedAd_OnAdFullScreenContentClosed(std::uint64_t number);
    void RewardedAd_OnUserEarnedReward(std::uint64_t number, const sdk::admob::Reward& e);

    // App-open.
    static void QueueAppOpenResponse(const std::shared_ptr<Liveness>& liveness,
                                     std::shared_ptr<sdk::admob::AppOpenAd> ad,
                                     std::optional<sdk::admob::AdError> error);
    void AppOpenResponseAction(std::shared_ptr<sdk::admob::AppOpenAd> ad,
                               std::optional<sdk::admob::AdError> error);
    void AppOpenAd_OnAdFullScreenContentOpened(std::uint64_t number);
    void AppOpenAd_OnAdFullScreenContentClosed(std::uint64_t number);
    void AppOpenAd_OnAdFullScreenContentFailed(std::uint64_t number, const sdk::admob::AdError& obj);
    void AppOpenAd_OnAdPaid(std::uint64_t number, const sdk::admob::AdValue& value);
    void DestroyAppOpen();

    // Full-screen ads by number. Real SDKs raise a show's reward, close and paid events in any
    // order, late, or twice; so a shown ad is not destroyed before all of them came (or until it
    // is the oldest of more than kLingeringAds closed ones), and each event counts once.
    struct FullScreenRecord {
        std::shared_ptr<sdk::admob::FullScreenAd> ad;
        AdImpressionData imp{"", AdFormat::Interstitial};
        bool paysReward = false;  // a rewarded ad: its earned-reward event is awaited too
        bool shown = false;
        bool closed = false;
        bool paid = false;
        bool rewarded = false;
        bool impressed = false;
    };
    std::uint64_t Keep(std::shared_ptr<sdk::admob::FullScreenAd> ad, const AdImpressionData& imp,
                       bool paysReward);
    // The record of `number`, or null once it is gone.
    FullScreenRecord* Record(std::uint64_t number);
    // A held ad is replaced: destroyed unless it has been shown (then its events may still come).
    void Release(std::uint64_t number);
    // Destroys the ad of `number` whatever its state.
    void Forget(std::uint64_t number);
    // Destroys a closed ad once nothing more is awaited, and the oldest closed ones beyond the
    // bound.
    void Settle(std::uint64_t number);
    // Marks the held ad of `number` shown, and watches for a lost close on a foreground return.
    void MarkShown(std::uint64_t number);
    Routine CloseLostShows();

    // Any thread: queues `work` for the main thread, where it runs while the adapter lives.
    static void Post(const std::shared_ptr<Liveness>& liveness,
                     std::function<void(AdNetworkAdmob&)> work);
    // Any thread: what the journal keeps of an event of this network.
    static void Note(const std::shared_ptr<Liveness>& liveness, AdFormat format, AdUnitEvent event,
                     std::string detail = {});
    static void NoteLoad(const std::shared_ptr<Liveness>& liveness, AdFormat format,
                         const std::optional<sdk::admob::AdError>& error);
    static void NotePaid(const std::shared_ptr<Liveness>& liveness, AdFormat format,
                         const sdk::admob::AdValue& value);
    // The ads manager, or null with an error line naming `what` could not be done.
    static AdsManagerHooks* Manager(const char* what);

    // The unit id of a format: the sample id with TestAds, else the manager's; empty when
    // there is none.
    std::string UnitIdFor(AdFormat format) const;

    std::shared_ptr<Liveness> m_liveness;

    std::unique_ptr<sdk::admob::BannerView> bannerView;
    std::unique_ptr<sdk::admob::BannerView> mrecView;
    std::uint64_t m_bannerViewNumber = 0;  // of bannerView; counts every view made
    std::uint64_t m_mrecViewNumber = 0;    // of mrecView
    std::uint64_t m_viewsMade = 0;
    std::shared_ptr<sdk::admob::InterstitialAd> interstitialAd;
    std::shared_ptr<sdk::admob::RewardedAd> rewardedAd;
    std::shared_ptr<sdk::admob::AppOpenAd> appOpenAd;
    std::uint64_t m_interstitialNumber = 0;  // of interstitialAd, 0 with none
    std::uint64_t m_rewardedNumber = 0;      // of rewardedAd
    std::uint64_t m_appOpenNumber = 0;       // of appOpenAd
    std::uint64_t m_adsLoaded = 0;
    std::map<std::uint64_t, FullScreenRecord> m_fullScreenAds;  // by number, oldest first
    bool m_started = false;  // Initialize ran: the SDK starts once per run
    bool m_IsShowingAppOpenAd = false;
    bool BannerStatus = false;  // the banner is wanted on screen (not the manager's wish)
    bool LoadingAppOpen = false;

    AdImpressionData bannerImp{"", AdFormat::Banner};
    AdImpressionData mrecImp{"", AdFormat::MREC};
    AdImpressionData interImp{"", AdFormat::Interstitial};
    AdImpressionData rewardedImp{"", AdFormat::Rewarded};
    AdImpressionData appOpenImp{"", AdFormat::AppOpen};
    std::string interAdUnitId;
    std::string rewardAdUnitId;

    // The SDK and the subscription of the manager's app-state handler, kept to unsubscribe.
    sdk::AdMob* m_appStateSdk = nullptr;
    std::uint64_t m_appStateToken = 0;
};

}  // namespace lh
