/*
 * Records the policy as accepted and then asks the ads manager to start the ad networks. Start
 * does this by calling Accept, the same method a button can call, so there is one path for both;
 * the policy page is a separate request to the manager.
 */
#include "ads/SplashPopup.hpp"

#include "ads/AdConstants.hpp"
#include "ads/AdsManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Image.hpp"

namespace lh {

void SplashPopup::Register(TypeRegistry& registry) {
    registry.Register<SplashPopup>("SplashPopup")
        .Field("PolicyPanel", &SplashPopup::PolicyPanel)
        .Field("LoadingPanel", &SplashPopup::LoadingPanel)
        .Field("LoadingBar", &SplashPopup::LoadingBar)
        .Field("LoadingDuration", &SplashPopup::LoadingDuration)
        .Field("LevelToLoadIndex", &SplashPopup::LevelToLoadIndex)
        .Method("Accept", &SplashPopup::Accept)
        .Method("VisitWebsite", &SplashPopup::VisitWebsite);
}

void SplashPopup::Start() { Accept(); }

void SplashPopup::Accept() {
    // Stored and saved first, so the acceptance holds even when no ads manager can start.
    AdConstants::AcceptPolicy();
    OnPolicyAccepted();
}

void SplashPopup::VisitWebsite() {
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->VisitPrivacyPolicy();
        return;
    }
    Log::Error("SplashPopup on '" + gameObject().name() +
               "': no ads manager; the privacy policy is not opened");
}

// Called from Accept after the acceptance is recorded. Each call asks for a start-up again, so
// Start followed by one button press asks twice.
void SplashPopup::OnPolicyAccepted() {
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->Initialize_AdNetworks();
        return;
    }
    Log::Error("SplashPopup on '" + gameObject().name() +
               "': no ads manager; the policy is accepted but no ad network is started");
}

}  // namespace lh
