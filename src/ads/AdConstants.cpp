/*
 * Answers the ad code's questions by asking the current engine's preferences and device on each
 * call. Nothing is cached, so a flag stored by one method shows in the next answer of another.
 * Apart from the test id lookup, the methods all need a current engine.
 */
#include "ads/AdConstants.hpp"

#include "ads/MobileToast.hpp"
#include "platform/core/Engine.hpp"

namespace lh {

namespace {

// Any other stored number, such as 2 or -1, counts as no.
bool IsOne(const char* key) { return Engine::Current().prefs().GetInt(key) == 1; }

}  // namespace

bool AdConstants::InternetAvailable() {
    return Engine::Current().device().InternetReachability() != NetworkReachability::NotReachable;
}

bool AdConstants::AdsRemoved() { return IsOne(kRemoveAdsKey); }

bool AdConstants::PolicyAccepted() { return IsOne(kPrivacyPolicyKey); }

bool AdConstants::IsDebugBuild() {
    return Engine::Current().device().IsDevelopmentBuild() || IsOne(kDevModeKey);
}

bool AdConstants::ShowAppOpenAfterwards() {
    PreferenceStore& prefs = Engine::Current().prefs();
    // Read before the write below, which would make the answer true on the first call too.
    const bool seen = prefs.HasKey(kShowAppOpenKey);
    // Saved with the next save by anyone, or when the engine saves on quitting.
    if (!seen) prefs.SetInt(kShowAppOpenKey, 1);
    return seen;
}

void AdConstants::AcceptPolicy() {
    PreferenceStore& prefs = Engine::Current().prefs();
    prefs.SetInt(kPrivacyPolicyKey, 1);
    prefs.Save();
}

void AdConstants::SwitchToDebugMode() {
    Engine& engine = Engine::Current();
    // On a release build the first gesture stores DevMode and quits; after a restart this test
    // passes, so a second gesture removes ads.
    if (IsDebugBuild()) {
        engine.prefs().SetInt(kRemoveAdsKey, 1);
        MobileToast::Show("Ads Removed", false);
        engine.prefs().Save();
        return;
    }
    engine.prefs().SetInt(kDevModeKey, 1);
    MobileToast::Show("Debug Mode Enabled", false);
    // Saved before quitting so the flag is there at the next start.
    engine.prefs().Save();
    engine.device().Quit();
}

std::optional<std::string> AdConstants::GetAdmobTestID(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
        case AdFormat::MREC: return "ca-app-pub-3940256099942544/6300978111";
        case AdFormat::Interstitial: return "ca-app-pub-3940256099942544/1033173712";
        case AdFormat::Rewarded: return "ca-app-pub-3940256099942544/5224354917";
        case AdFormat::AppOpen: return "ca-app-pub-3940256099942544/9257395921";
        case AdFormat::NativeAd: return "ca-app-pub-3940256099942544/2247696110";
        case AdFormat::RewardedInt: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lh
