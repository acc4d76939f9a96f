#pragma once
// The AdMob SDK on the desktop: its calls become requests to the shared simulated ad service,
// and the service's answers become AdMob events on simulator threads.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/AdMob.hpp"
#include "platform/sdk/sim/AdService.hpp"

namespace lh::sdk::sim {

/// Simulated AdMob. Thread-safe. `service` must outlive it; no event or completion runs once
/// its destructor has returned, also for ads and views that the kit still holds.
class AdMobSim final : public AdMob {
public:
    /// One ad request as the SDK received it.
    struct Request {
        SimFormat format;                           ///< what was asked for
        std::string adUnitId;                       ///< as given
        std::map<std::string, std::string> extras;  ///< the request's extras
        /// App-open loads only.
        std::optional<ScreenOrientation> orientation;
    };

    /// The type and amount of every simulated reward.
    static constexpr const char* kRewardType = "coins";
    static constexpr double kRewardAmount = 1;

    /// AdMob on `service`.
    explicit AdMobSim(AdService& service);
    /// No event or completion runs once this returns; not copyable.
    ~AdMobSim() override;
    AdMobSim(const AdMobSim&) = delete;
    AdMobSim& operator=(const AdMobSim&) = delete;

    /// Stored; see IosAppPauseOnBackground.
    void SetIosAppPauseOnBackground(bool pause) override;
    /// Stored; the simulator raises every event on its own threads whatever it says, so a true
    /// value is reported in the log.
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override;
    void SetRequestConfiguration(bool tagForChildDirectedTreatment) override;
    /// The family tag of the request configuration, and whether it was set before Initialize.
    bool ChildDirected() const;
    bool ConfiguredBeforeInitialize() const;
    /// Completes after the settings' init latency.
    void Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) override;
    /// About 50 dp high per 320 dp of width, within 50 dp and min(90 dp, 15% of the screen).
    admob::AdSize AnchoredAdaptiveBannerSize(int width) override;
    /// A 300 x 250 view is an MREC (the mrec settings), any other size a banner.
    std::unique_ptr<admob::BannerView> CreateBannerView(const std::string& adUnitId,
                                                        admob::AdSize size,
                                                        admob::AdPosition position) override;
    /// The three full-screen loads: recorded, then answered by the ad service.
    void LoadInterstitial(const std::string& adUnitId, const admob::AdRequest& request,
                          admob::LoadCallback<admob::InterstitialAd> onLoaded) override;
    void LoadRewarded(const std::string& adUnitId, const admob::AdRequest& request,
                      admob::LoadCallback<admob::RewardedAd> onLoaded) override;
    void LoadAppOpen(const std::string& adUnitId, ScreenOrientation orientation,
                     const admob::AdRequest& request,
                     admob::LoadCallback<admob::AppOpenAd> onLoaded) override;

    /// The app went to the foreground or the background (the desktop window gained or lost the
    /// focus); AppStateChanged follows on a simulator thread.
    void NotifyAppState(admob::AppState state);

    /// Every ad request so far (view loads and full-screen loads), oldest first.
    std::vector<Request> Requests() const;
    /// The two start options as last set.
    bool IosAppPauseOnBackground() const;
    bool RaiseAdEventsOnMainThread() const;
    /// True once an Initialize has completed.
    bool IsInitialized() const;

    /// The state that outlives calls (for the ad and view objects in the source).
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
