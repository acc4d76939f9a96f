#pragma once
// The kit's consent flags, `isPersonalized` and `isEurArea` of ConsentManager: read by both ad
// adapters, the Firebase consent mode and the device report. They live here because ads/ builds
// on ads/networks/, never the other way round.

namespace lh {

/// The running engine's consent flags; a new engine starts at the start values. Main thread.
class ConsentFlags {
public:
    /// Ads may be personalised (start value true): AdMob's "npa" extra is "0", MAX is told the
    /// user consented.
    static bool& isPersonalized();
    /// The user is in the European area (start value false).
    static bool& isEurArea();
};

}  // namespace lh
