#pragma once
// The kit's yes-or-no questions, answered afresh on every call from the stored preferences and
// the engine, the two flags the kit sets itself, and Google's public sample ad unit ids.

#include <optional>
#include <string>

#include "ads/networks/AdFormat.hpp"

namespace lh {

/// Static, stateless; main thread only.
class AdConstants {
public:
    /// Stored-preference keys; a flag counts only when its value is exactly 1.
    static constexpr const char* kRemoveAdsKey = "RemoveAds";
    static constexpr const char* kPrivacyPolicyKey = "PrivacyPolicy";
    static constexpr const char* kDevModeKey = "DevMode";
    static constexpr const char* kShowAppOpenKey = "ShowAppOpen";

    /// The engine reports the internet reachable, by carrier data or by a local network.
    static bool InternetAvailable();
    /// Ads are removed ("RemoveAds" is 1): no banner, MREC, interstitial or app-open ad.
    static bool AdsRemoved();
    /// The privacy policy has been accepted ("PrivacyPolicy" is 1).
    static bool PolicyAccepted();
    /// A development build of the engine, or developer mode ("DevMode" is 1).
    static bool IsDebugBuild();
    /// False on the first call after a fresh install, true on every later one. The first call
    /// stores "ShowAppOpen" = 1 without saving the preferences to disk.
    static bool ShowAppOpenAfterwards();

    /// Stores "PrivacyPolicy" = 1 and saves the preferences.
    static void AcceptPolicy();
    /// The developer gesture: in debug mode, removes ads (toast "Ads Removed") and goes on;
    /// otherwise switches developer mode on (toast "Debug Mode Enabled") and quits the app.
    /// Either way the preferences are saved.
    static void SwitchToDebugMode();

    /// Google's public sample AdMob ad unit id for `format`; none for RewardedInt and any
    /// value outside the enum.
    static std::optional<std::string> GetAdmobTestID(AdFormat format);
};

}  // namespace lh
