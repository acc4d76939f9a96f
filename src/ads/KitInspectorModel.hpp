#pragma once
// What the kit inspector shows, gathered from what the kit already keeps: the ad units'
// journal (states, counts, last events), the networks' start-ups, the consent flags and what
// the adapters send with them, the pending reward and the pacing timers. Gathering only reads;
// the inspector changes nothing in the kit.

#include <optional>
#include <string>

#include "ads/AdsManager.hpp"
#include "ads/networks/AdUnitJournal.hpp"
#include "platform/sdk/Ump.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh {

/// The inspector's facts and their layout as rows. Main thread only.
class KitInspectorModel {
public:
    /// Everything the board shows, at one moment.
    struct Facts {
        AdUnitJournal::Snapshot journal;
        /// Of the ads manager; none without one.
        std::optional<AdsManager::PacingState> pacing;
        bool forFamily = false;  ///< the child-directed / age-restricted flag both adapters send
        bool testAds = false;
        std::optional<sdk::ump::ConsentStatus> consent;  ///< none without the consent SDK
        bool personalized = true;
        bool eurArea = false;
        bool firebaseStarted = false;
        bool internet = false;
        bool adsRemoved = false;
        std::string placement;  ///< of the current full-screen show
    };

    /// Reads the running engine's kit.
    static Facts Gather();
    /// The unit of `network` and `format` in `facts`, or an idle one with nothing recorded.
    static AdUnitJournal::Unit UnitOf(const Facts& facts, AdNetwork network, AdFormat format);
    /// The board's rows: networks, consent and flags, pacing, one line per unit, then each
    /// unit's last events, newest first.
    static InspectorPanel::Content Layout(const Facts& facts);
};

}  // namespace lh
