#pragma once
// Where simulated interstitial, rewarded and app-open ads appear: the desktop back-end's
// full-screen overlay (countdown, close button), or a headless close after the show duration.

#include <functional>
#include <string>

#include "platform/sdk/sim/SimAdTypes.hpp"

namespace lh::sdk::sim {

/// What the overlay shows.
struct FullScreenAdRequest {
    SimNetwork network = SimNetwork::AdMob;      ///< whose ad
    SimFormat format = SimFormat::Interstitial;  ///< Interstitial, Rewarded or AppOpen
    std::string adUnitId;                        ///< which ad unit
    /// The network that served the ad (MAX mediation), for the label.
    std::string servedBy;
    /// Seconds the ad runs; the close button is offered once they are over.
    double showDuration = 5;
    /// A rewarded ad: it pays only when watched to the end.
    bool rewarded = false;
};

/// How the user left the ad.
struct FullScreenOutcome {
    /// True when the user stayed until the show duration was over.
    bool watchedToEnd = true;
};

/// Shows full-screen ads.
class FullScreenPresenter {
public:
    /// Implementations are owned through this interface.
    virtual ~FullScreenPresenter() = default;
    /// Covers the screen with the ad; `closed` must be called exactly once, on any thread,
    /// when the user has closed it. Called on the thread that showed the ad (the main thread in
    /// the game); implementations must be thread-safe.
    virtual void Present(const FullScreenAdRequest& request,
                         std::function<void(FullScreenOutcome)> closed) = 0;
};

}  // namespace lh::sdk::sim
