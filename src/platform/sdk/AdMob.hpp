#pragma once
// Google's mobile-ads SDK (AdMob) as the kit uses it: start-up, app-state notifications, ad
// requests, banner and MREC views, and interstitial, rewarded and app-open ads.
//
// Threads: every event and completion below arrives on one of the SDK's own threads, never on
// the main thread (the kit turns off the SDK's option to raise events on the main thread).
// Handlers must hand their work to the main-thread queue. Calls into the SDK may be made from
// any thread; the kit makes them on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Device.hpp"
#include "platform/sdk/Event.hpp"

namespace lh::sdk {

namespace admob {

/// What the app-state notifier reports.
enum class AppState { Foreground, Background };

/// Where an ad view sits on the screen, numbered as the SDK numbers them.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

/// Size of an ad view in density-independent pixels.
struct AdSize {
    /// Width value that asks for the full width of the screen.
    static constexpr int kFullWidth = -1;
    /// A fixed size, or one the SDK fitted to the screen.
    enum class Type { Standard, AnchoredAdaptive };

    int width = 320;             ///< dp, or kFullWidth
    int height = 50;             ///< dp
    Type type = Type::Standard;  ///< how the size came about

    /// The fixed 300 x 250 medium rectangle.
    static constexpr AdSize MediumRectangle() { return {300, 250, Type::Standard}; }
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// One ad request: string extras only (the kit sends "npa").
struct AdRequest {
    /// Network extras, such as "npa" = "1" for non-personalised ads.
    std::map<std::string, std::string> extras;
};

/// The value of one paid impression.
struct AdValue {
    /// Value in millionths of the currency unit.
    std::int64_t valueMicros = 0;
    /// ISO 4217 code, e.g. "USD".
    std::string currencyCode;
};

/// Codes of load errors, as the SDK numbers them.
enum class LoadErrorCode { InternalError = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3 };

/// Codes of show errors, as the SDK numbers them.
enum class ShowErrorCode { InternalError = 0, AdReused = 1, AdNotReady = 2, AppNotForeground = 3 };

/// A load or show error; `code` is a LoadErrorCode or ShowErrorCode value.
struct AdError {
    int code = 0;                                       ///< LoadErrorCode or ShowErrorCode
    std::string domain = "com.google.android.gms.ads";  ///< who raised it
    std::string message;                                ///< for people
};

/// The reward of a rewarded ad.
struct Reward {
    std::string type;   ///< as configured for the ad unit
    double amount = 0;  ///< as configured for the ad unit
};

/// Start-up state of one mediation adapter.
struct AdapterStatus {
    bool ready = false;       ///< the adapter started
    std::string description;  ///< why, in words
};

/// What the start-up completion carries: the state of each adapter by class name.
struct InitializationStatus {
    /// Each adapter's state by class name.
    std::map<std::string, AdapterStatus> adapters;
};

/// An anchored banner or MREC view. Visible by itself once loaded; destroying it (or its
/// destructor) removes it and stops all of its events.
class BannerView {
public:
    /// Implementations are owned through this interface.
    virtual ~BannerView() = default;
    /// Starts a load; the result arrives as OnBannerAdLoaded or OnBannerAdLoadFailed. Once
    /// loaded, the view refreshes its ad by itself.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Puts the view on the screen (it is there already once loaded unless destroyed).
    virtual void Show() = 0;
    /// Removes the view; no event arrives after this returns except one already being raised.
    virtual void Destroy() = 0;

    /// An ad arrived (first load or refresh). SDK thread.
    Event<> OnBannerAdLoaded;
    /// A load or refresh failed. SDK thread.
    Event<const AdError&> OnBannerAdLoadFailed;
    /// An impression was paid: when an ad first shows and after each refresh. SDK thread.
    Event<const AdValue&> OnAdPaid;
};

/// What every full-screen ad offers. An ad shows at most once.
class FullScreenAd {
public:
    /// Implementations are owned through this interface.
    virtual ~FullScreenAd() = default;
    /// True while the ad is loaded, not yet shown, not destroyed and not expired. Any thread.
    virtual bool CanShowAd() const = 0;
    /// Releases the ad; no event arrives after this returns except one already being raised.
    virtual void Destroy() = 0;

    /// The impression was paid. SDK thread.
    Event<const AdValue&> OnAdPaid;
    /// The impression was counted. SDK thread.
    Event<> OnAdImpressionRecorded;
    /// The ad covers the screen. SDK thread.
    Event<> OnAdFullScreenContentOpened;
    /// The user closed the ad. SDK thread.
    Event<> OnAdFullScreenContentClosed;
    /// The ad could not be shown (ShowErrorCode). SDK thread.
    Event<const AdError&> OnAdFullScreenContentFailed;
};

/// A loaded interstitial.
class InterstitialAd : public FullScreenAd {
public:
    /// Shows the ad; the outcome arrives through the events.
    virtual void Show() = 0;
};

/// A loaded rewarded ad.
class RewardedAd : public FullScreenAd {
public:
    /// Shows the ad; `onUserEarnedReward` is called on an SDK thread when the user has watched
    /// it to the end.
    virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

/// A loaded app-open ad.
class AppOpenAd : public FullScreenAd {
public:
    /// Shows the ad; the outcome arrives through the events.
    virtual void Show() = 0;
};

/// Completion of a full-screen load: an ad and no error, or no ad and an error. SDK thread.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

}  // namespace admob

/// The SDK's entry point (the real SDK's `MobileAds` with its ad classes' static loads).
class AdMob {
public:
    /// Implementations are owned through this interface.
    virtual ~AdMob() = default;

    /// iOS option: pause the app while it is in the background. Has no effect elsewhere.
    virtual void SetIosAppPauseOnBackground(bool pause) = 0;
    /// Whether events are raised on the main thread; the kit passes false.
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    /// Request configuration for every later request: with `tagForChildDirectedTreatment` the
    /// app is directed at children (family) and ads are served as such. Set before Initialize.
    virtual void SetRequestConfiguration(bool tagForChildDirectedTreatment) = 0;
    /// Starts the SDK; `onComplete` runs once on an SDK thread when start-up is complete.
    virtual void Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) = 0;

    /// The app went to the foreground or the background. SDK thread.
    Event<admob::AppState> AppStateChanged;

    /// The anchored adaptive banner size for `width` (or AdSize::kFullWidth) in the current
    /// screen orientation.
    virtual admob::AdSize AnchoredAdaptiveBannerSize(int width) = 0;
    /// Creates a view (not loaded yet) for `adUnitId` of `size` at `position`.
    virtual std::unique_ptr<admob::BannerView> CreateBannerView(const std::string& adUnitId,
                                                                admob::AdSize size,
                                                                admob::AdPosition position) = 0;

    /// Loads an interstitial; `onLoaded` runs once on an SDK thread.
    virtual void LoadInterstitial(const std::string& adUnitId, const admob::AdRequest& request,
                                  admob::LoadCallback<admob::InterstitialAd> onLoaded) = 0;
    /// Loads a rewarded ad; `onLoaded` runs once on an SDK thread.
    virtual void LoadRewarded(const std::string& adUnitId, const admob::AdRequest& request,
                              admob::LoadCallback<admob::RewardedAd> onLoaded) = 0;
    /// Loads an app-open ad for `orientation`; `onLoaded` runs once on an SDK thread.
    virtual void LoadAppOpen(const std::string& adUnitId, ScreenOrientation orientation,
                             const admob::AdRequest& request,
                             admob::LoadCallback<admob::AppOpenAd> onLoaded) = 0;
};

}  // namespace lh::sdk
