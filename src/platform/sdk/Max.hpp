#pragma once
// AppLovin's MAX SDK as the kit uses it: privacy flags and start-up, banner-type views, and
// interstitial and rewarded ads, all addressed by ad unit id, with global event sets that name
// the ad unit of each event (the real SDK's `MaxSdkCallbacks.Banner.OnAdLoadedEvent` ...).
//
// Threads: every event arrives on one of the SDK's own threads, never on the main thread;
// handlers must hand their work to the main-thread queue. Calls may be made from any thread;
// the kit makes them on the main thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/Event.hpp"

namespace lh::sdk {

namespace max {

/// Where a banner-type view sits, numbered as the SDK numbers them.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};

/// The waterfall that served an ad.
struct WaterfallInfo {
    /// The waterfall's own name.
    std::string name;
    /// Name of the A/B test the waterfall belongs to.
    std::string testName;
};

/// What the SDK tells about a served ad. The real SDK may leave the network name and the
/// waterfall out; so may this record.
struct AdInfo {
    /// The ad unit the ad belongs to.
    std::string adUnitIdentifier;
    /// "BANNER", "MREC", "INTER" or "REWARDED".
    std::string adFormat;
    std::optional<std::string> networkName;  ///< the network that served the ad
    std::string networkPlacement;            ///< the ad's placement id at that network
    /// The placement passed to the show call, empty when none.
    std::string placement;
    /// Revenue of the impression in US dollars; 0 until the ad has been paid for.
    double revenue = 0;
    /// The waterfall that served the ad.
    std::optional<WaterfallInfo> waterfallInfo;
};

/// Error codes, as the SDK numbers them.
enum class ErrorCode {
    Unspecified = -1,
    NoFill = 204,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    AdLoadFailed = -5001,
    InvalidAdUnitId = -5603
};

/// A load or display error.
struct ErrorInfo {
    ErrorCode code = ErrorCode::Unspecified;  ///< what went wrong
    std::string message;                      ///< for people
};

/// The reward of a rewarded ad.
struct Reward {
    std::string label;  ///< as configured for the ad unit
    int amount = 0;     ///< as configured for the ad unit
};

/// What the initialized event carries.
struct SdkConfiguration {
    /// False when start-up failed (no SDK key); then no ad loads.
    bool isSuccessfullyInitialized = false;
};

/// The global events of all banner-type views (banners and MRECs alike).
struct BannerCallbacks {
    /// (ad unit id, ad info): an ad arrived, first load or refresh. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    /// (ad unit id, error): a load or refresh failed. SDK thread.
    Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    /// (ad unit id, ad info with revenue): an impression was paid. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

/// The global events of interstitials.
struct InterstitialCallbacks {
    /// (ad unit id, ad info): an ad is ready. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    /// (ad unit id, error). SDK thread.
    Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    /// (ad unit id, ad info): the ad covers the screen. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    /// (ad unit id, error, ad info): the ad could not be shown. SDK thread.
    Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    /// (ad unit id, ad info): the user closed the ad. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    /// (ad unit id, ad info with revenue). SDK thread.
    Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

/// The global events of rewarded ads.
struct RewardedCallbacks {
    /// (ad unit id, ad info): an ad is ready. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    /// (ad unit id, error). SDK thread.
    Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    /// (ad unit id, ad info): the ad covers the screen. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    /// (ad unit id, error, ad info): the ad could not be shown. SDK thread.
    Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    /// (ad unit id, ad info): the user closed the ad. SDK thread.
    Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    /// (ad unit id, ad info with revenue). SDK thread.
    Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    /// (ad unit id, reward, ad info): the user watched to the end. SDK thread.
    Event<const std::string&, const Reward&, const AdInfo&> OnAdReceivedRewardEvent;
};

}  // namespace max

/// The SDK's entry point (the real SDK's `MaxSdk` and `MaxSdkCallbacks`).
class Max {
public:
    /// Implementations are owned through this interface.
    virtual ~Max() = default;

    /// Devices (by advertising id) that receive test ads.
    virtual void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) = 0;
    /// Extra SDK lines in the log.
    virtual void SetVerboseLogging(bool enabled) = 0;
    /// The user is a child (age-restricted).
    virtual void SetIsAgeRestrictedUser(bool ageRestricted) = 0;
    /// The user consented to personalised ads.
    virtual void SetHasUserConsent(bool hasConsent) = 0;
    /// The app's SDK key; start-up fails without one.
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    /// Starts the SDK; OnSdkInitializedEvent follows once. `adUnitIds` may be empty.
    virtual void InitializeSdk(const std::vector<std::string>& adUnitIds) = 0;
    /// Starts the SDK naming no ad units.
    void InitializeSdk() { InitializeSdk(std::vector<std::string>{}); }

    /// Start-up is complete. SDK thread.
    Event<const max::SdkConfiguration&> OnSdkInitializedEvent;
    /// Events of every banner-type view.
    max::BannerCallbacks Banner;
    /// Events of every interstitial.
    max::InterstitialCallbacks Interstitial;
    /// Events of every rewarded ad.
    max::RewardedCallbacks Rewarded;

    /// Creates a hidden banner-type view for `adUnitId` and starts loading it. One view per
    /// ad unit; creating it again is refused.
    virtual void CreateBanner(const std::string& adUnitId, max::BannerPosition position) = 0;
    /// Lets the view load a fresh ad at the refresh interval, whether or not the last load
    /// succeeded.
    virtual void StartBannerAutoRefresh(const std::string& adUnitId) = 0;
    /// Sets the view's width in density-independent pixels.
    virtual void SetBannerWidth(const std::string& adUnitId, float width) = 0;
    /// Puts the view on the screen; its ad is paid for when it first shows.
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    /// Removes the view; no event of it follows except one already being raised.
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    /// Loads an interstitial for the ad unit (OnAdLoadedEvent or OnAdLoadFailedEvent follows).
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    /// True while an interstitial of the ad unit is loaded, unshown and unexpired. Any thread.
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    /// Shows the ad unit's interstitial; `placement` and `customData` may be empty.
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                  const std::string& customData) = 0;
    /// Shows the ad unit's interstitial without custom data.
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {}) {
        ShowInterstitial(adUnitId, placement, std::string());
    }

    /// Loads a rewarded ad for the ad unit.
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    /// True while a rewarded ad of the ad unit is loaded, unshown and unexpired. Any thread.
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    /// Shows the ad unit's rewarded ad; `placement` and `customData` may be empty.
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                const std::string& customData) = 0;
    /// Shows the ad unit's rewarded ad without custom data.
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {}) {
        ShowRewardedAd(adUnitId, placement, std::string());
    }
};

}  // namespace lh::sdk
