#pragma once
// What every ad-network adapter offers the ads manager.

#include "platform/core/Behaviour.hpp"

namespace lh {

/// Base of the AdMob and MAX adapters, behaviours placed in the scene. Showing, hiding and the
/// banner operations are each adapter's own; only these three are common.
class AdNetworkBase : public Behaviour {
public:
    /// Hands the network's identifiers and privacy flags to its SDK and starts it; returns at
    /// once. The completion work (isInitialized, first loads, the init event) runs later on the
    /// main thread, through the main-thread queue.
    virtual void Initialize() = 0;
    /// True when an interstitial is loaded and can be shown now. Always false, with nothing else
    /// done, before start-up completed. With `doRequest` and nothing ready, a load starts (the
    /// answer is still false).
    virtual bool HasInterstitial(bool doRequest) = 0;
    /// As HasInterstitial, for rewarded ads.
    virtual bool HasRewarded(bool doRequest) = 0;

protected:
    /// The SDK reported its start-up complete; set once, on the main thread, by the adapter's
    /// own completion work, and never cleared.
    bool isInitialized = false;
};

}  // namespace lh
