#pragma once
// What the ad-network adapters may ask of and hand back to the ads manager. The adapters live
// below the kit's facade and must not include it, so they reach the manager through this
// interface; AdsManager implements it and registers itself as the current one.

#include <functional>
#include <optional>
#include <string>

#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdViewPosition.hpp"
#include "ads/networks/BannerWidth.hpp"
#include "platform/core/Engine.hpp"
#include "platform/sdk/AdMob.hpp"

namespace lh {

/// The ads manager as the adapters see it. Every call happens on the main thread.
class AdsManagerHooks {
public:
    /// A network finished starting.
    using OnAdnetworkInit = std::function<void()>;

    /// Run by the AdMob adapter, when set, once AdMob has started; nothing in the kit sets it.
    /// Belongs to the running engine. Main thread only.
    static OnAdnetworkInit& OnAdmobInitSuccess() { return State().onAdmobInitSuccess; }
    /// Run by the MAX adapter, when set, once MAX has started; nothing in the kit sets it.
    /// Belongs to the running engine. Main thread only.
    static OnAdnetworkInit& OnApplovinInitSuccess() { return State().onApplovinInitSuccess; }

    /// The hooks of the running engine's surviving ads manager, or null when there is none (or
    /// no engine runs). Main thread only.
    static AdsManagerHooks* Current() {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return nullptr;
        const HooksState* state = engine->FindService<HooksState>();
        return state ? state->current : nullptr;
    }

    virtual ~AdsManagerHooks() = default;

    // Configuration, read at the moment of use.
    /// Use the networks' sample ad units / register this device as a test device.
    virtual bool GetTestAds() const = 0;
    /// The app is directed at children.
    virtual bool GetIsForFamily() const = 0;
    /// AdMob ad unit ids per format.
    virtual std::string GetBannerID() const = 0;
    virtual std::string GetMrecID() const = 0;
    virtual std::string GetInterstitialID() const = 0;
    virtual std::string GetRewardedID() const = 0;
    virtual std::string GetAppOpenID() const = 0;
    /// The AppLovin MAX SDK key and the MAX ad unit ids per format.
    virtual std::string GetMaxSDKKey() const = 0;
    virtual std::string GetMaxBanner() const = 0;
    virtual std::string GetMaxMRec() const = 0;
    virtual std::string GetMaxInterstitial() const = 0;
    virtual std::string GetMaxRewarded() const = 0;
    /// Banner width and position, AdMob MREC position.
    virtual BannerWidth GetBannerSize() const = 0;
    virtual AdViewPosition GetBannerPos() const = 0;
    virtual AdViewPosition GetMrecPos() const = 0;
    /// The game wants an MREC on screen.
    virtual bool GetMrecStatus() const = 0;
    /// RewardedInt while a reward is pending, else Interstitial.
    virtual AdFormat InterstitialType() const = 0;
    /// The device's advertising identifier, or none when the Java bridge cannot give it.
    virtual std::optional<std::string> AdvertisingID() const = 0;

    // Hand-offs from the adapters.
    /// Runs and clears the pending reward, if any.
    virtual void InvokeReward() = 0;
    /// Asks for the banner again (MAX first, AdMob second).
    virtual void ShowBanner() = 0;
    /// Remembers which of banner and MREC were wanted, then hides both.
    virtual void HideAllBanners() = 0;
    /// Shows again what HideAllBanners remembered.
    virtual void ResumeAllBanners() = 0;
    /// Starts the app-open quiet time anew: a full-screen ad shows or has just closed.
    virtual void ExtendAppOpenTime() {}
    /// A network finished starting: a banner or MREC the game asked for before any network
    /// could serve it is asked for again.
    virtual void OnNetworkStarted() {}
    /// Drops the MREC wish and destroys the MRECs of both networks.
    virtual void DestroyMREC() = 0;
    /// App-state notification from the AdMob SDK, which the AdMob adapter brings to the main
    /// thread. Foreground shows an app-open ad.
    virtual void OnAppStateChanged(sdk::admob::AppState state) = 0;

    // The MAX-to-AdMob fallback hooks; empty until the start-up routine installs them. The MAX
    // adapter runs the one that matches each banner / MREC event, when it is set.
    /// MAX banner loaded.
    virtual const std::function<void()>& OnMaxBannerLoaded() const = 0;
    /// MAX banner failed to load.
    virtual const std::function<void()>& OnMaxBannerFailed() const = 0;
    /// MAX MREC loaded.
    virtual const std::function<void()>& OnMaxMrecLoaded() const = 0;
    /// MAX MREC failed to load.
    virtual const std::function<void()>& OnMaxMrecFailed() const = 0;

protected:
    /// Makes `hooks` the running engine's current ones (null: none). Main thread only.
    static void SetCurrent(AdsManagerHooks* hooks) { State().current = hooks; }

private:
    // Class-wide state kept by the engine, so every engine starts without a manager or hooks.
    struct HooksState final : EngineService {
        AdsManagerHooks* current = nullptr;
        OnAdnetworkInit onAdmobInitSuccess;
        OnAdnetworkInit onApplovinInitSuccess;
    };
    static HooksState& State() { return Engine::Current().Service<HooksState>(); }
};

}  // namespace lh
