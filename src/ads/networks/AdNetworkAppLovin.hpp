#pragma once
// The AppLovin MAX adapter: starts the MAX SDK with the kit's flags and key, creates its banner
// and MREC views on first demand, keeps one interstitial and one rewarded ad loading, retries
// failed loads after doubling delays, and hands rewards and banner returns to the ads manager.
//
// Threads: MAX raises its events on SDK threads. Every handler here only copies what the event
// carries into an action on the main-thread queue; each field below is touched on the main
// thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/networks/AdNetworkBase.hpp"
#include "ads/networks/AdUnitJournal.hpp"

namespace lh {

class TypeRegistry;

namespace sdk {
class Max;
namespace max {
struct AdInfo;
struct BannerCallbacks;
struct ErrorInfo;
}  // namespace max
}  // namespace sdk

/// The MAX adapter behaviour. The ads manager asks it first for banners, MRECs, interstitials
/// and rewarded ads; ad unit ids, key and flags are read from the ads manager when needed.
class AdNetworkAppLovin final : public AdNetworkBase {
public:
    /// Hands the test device, verbose logging, the age-restricted flag and the SDK key to MAX and
    /// starts it. The rest of the start-up runs on the main thread when MAX reports back.
    void Initialize() override;
    /// Tells MAX the user's consent again (ConsentManager::isPersonalized), after the choice
    /// changed. Without the SDK: nothing.
    void UpdateConsent();
    /// True when MAX has an interstitial ready (and then the retry counter goes back to 0).
    /// With `doRequest` and none ready, a load starts. False before start-up completed.
    bool HasInterstitial(bool doRequest) override;
    /// As HasInterstitial, for rewarded ads.
    bool HasRewarded(bool doRequest) override;

    /// Creates the banner view (hidden, auto-refreshing) unless it exists.
    void InitializeBannerAds();
    /// The banner view's last load succeeded. Without a view: creates it once MAX has started,
    /// and answers false.
    bool HasBanner();
    /// Puts the banner view on screen; callers ask HasBanner first.
    void ShowBanner();
    /// Destroys the banner view: a hidden MAX banner does not linger off screen.
    void HideBanner();
    /// Destroys the banner view; nothing at all before start-up completed.
    void DestroyBanner();

    /// Creates the MREC view (hidden, auto-refreshing, always at bottom-centre) unless it exists.
    void InitializeMrecAds();
    /// As HasBanner, for the MREC view.
    bool HasMrecBanner();
    /// Puts the MREC view on screen; callers ask HasMrecBanner first.
    void ShowMrecBanner();
    /// Destroys the MREC view.
    void HideMrecBanner();
    /// Destroys the MREC view; nothing at all before start-up completed.
    void DestroyMrec();

    /// Shows the ready interstitial; callers ask HasInterstitial first.
    void ShowInterstitial();
    /// Shows the ready rewarded ad; callers ask HasRewarded first.
    void ShowRewardedAd();
    /// The app came back to the foreground: a show whose hidden event has not come within
    /// kLostCloseSeconds counts as hidden (MAX may drop a show's events when the app goes to
    /// the background under it), so the next ad loads and the banner returns.
    void OnAppForeground();

    /// Consecutive load failures of each format since it was last found ready (they set the
    /// retry delay), for the kit inspector.
    int InterstitialAttempts() const { return interAttempt; }
    int RewardedAttempts() const { return rewardAttempt; }

    /// Game seconds after a return to the foreground before a show without its hidden event
    /// counts as hidden.
    static constexpr float kLostCloseSeconds = 2.0f;

    /// Makes sure the type is registered: the retry's delayed calls name its methods.
    void Awake() override;
    /// After start-up: stops listening for MAX's initialized event (the others stay).
    void OnDisable() override;
    /// Drops every subscription, so no event of MAX reaches a removed adapter.
    void OnDestroy() override;

    /// Registers the type, with the two request methods that the retry's delayed calls name.
    static void Register(TypeRegistry& registry);

private:
    using Token = std::uint64_t;

    /// The three subscriptions of one banner-type view; token 0 means none.
    struct Subscription {
        Token loaded = 0;
        Token failed = 0;
        Token paid = 0;
    };

    /// MAX of the running engine, or null (then every call that needs it is skipped).
    sdk::Max* Sdk() const;
    /// The SDK the subscriptions were made on, while it is still the running engine's.
    sdk::Max* SubscribedSdk() const;
    /// Seconds before the retry after `attempt` consecutive failures: 2^min(6, attempt).
    static float RetryDelay(int attempt);

    void OnSdkInitialized(bool succeeded);
    void AssignIDs();

    void CreateView(bool mrec);
    void DestroyView(bool mrec);
    Subscription SubscribeBannerEvents(sdk::Max& max, bool mrec);
    // Any thread: what the journal keeps of a load's answer.
    static void NoteLoad(AdUnitJournal& journal, AdFormat format, const sdk::max::ErrorInfo* error);
    static void NotePaid(AdUnitJournal& journal, AdFormat format, const sdk::max::AdInfo& adInfo);
    static void UnsubscribeBannerEvents(sdk::max::BannerCallbacks& events,
                                        Subscription& subscription);

    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void RequestInterstitial();
    void RequestRewardedAd();

    void Banner_OnAdLoadedEvent(const std::string& adUnitId);
    void Banner_OnAdLoadFailedEvent(const std::string& adUnitId);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const sdk::max::AdInfo& adInfo);
    void MrecBanner_OnAdLoadedEvent(const std::string& adUnitId);
    void MrecBanner_OnAdLoadFailedEvent(const std::string& adUnitId);
    void MrecOnBannerAdRevenuePaidEvent(const std::string& adUnitId,
                                        const sdk::max::AdInfo& adInfo);

    /// One full-screen show of a format and the events it has brought: each counts once, and
    /// the reward may still come after the hidden event.
    struct Show {
        bool open = false;  // shown, hidden event not yet in
        bool rewarded = false;
        std::string lastPaid;  // the ad info of the paid event already reported
    };
    static std::string PaidKey(const sdk::max::AdInfo& adInfo);
    Routine HideLostShows();

    void Interstitial_OnAdHiddenEvent();
    void Interstitial_OnAdLoadFailedEvent();
    void Interstitial_OnAdRevenuePaidEvent(const sdk::max::AdInfo& adInfo);
    void Rewarded_OnAdHiddenEvent();
    void Rewarded_OnAdLoadFailedEvent();
    void Rewarded_OnAdReceivedRewardEvent();
    void Rewarded_OnAdRevenuePaidEvent(const sdk::max::AdInfo& adInfo);

    // The MAX ad unit ids, copied from the ads manager once MAX has started.
    std::string BannerID;
    std::string MrecID;
    std::string InterstitialID;
    std::string RewardedID;
    bool BannerCreated = false;
    bool MrecCreated = false;
    bool BannerLoaded = false;
    bool MrecLoaded = false;
    // Consecutive load failures since the format was last found ready; set the retry delay.
    int interAttempt = 0;
    int rewardAttempt = 0;
    Show m_interShow;
    Show m_rewardShow;
    bool m_started = false;  // Initialize ran: MAX starts once per run

    // The SDK these subscriptions belong to, so they are removed from the same one.
    sdk::Max* m_subscribedSdk = nullptr;
    Token m_initializedToken = 0;
    Subscription m_bannerEvents;
    Subscription m_mrecEvents;
    Token m_interHidden = 0, m_interFailed = 0, m_interPaid = 0;
    Token m_rewardHidden = 0, m_rewardFailed = 0, m_rewardPaid = 0, m_rewardReceived = 0;
    // Subscriptions that only feed the journal (the adapter itself asks MAX for readiness).
    Token m_interLoaded = 0, m_interDisplayed = 0, m_interDisplayFailed = 0;
    Token m_rewardLoaded = 0, m_rewardDisplayed = 0, m_rewardDisplayFailed = 0;
    // Fixed at construction: SDK handlers record into it directly.
    const std::shared_ptr<AdUnitJournal> m_journal = AdUnitJournal::Current();
};

}  // namespace lh
