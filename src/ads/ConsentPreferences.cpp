#include "ads/ConsentPreferences.hpp"

#include <string>

#include "ads/AdsManager.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/Ump.hpp"
#include "platform/ui/Button.hpp"

namespace lh {

void ConsentPreferences::Register(TypeRegistry& registry) {
    registry.Register<ConsentPreferences>("ConsentPreferences")
        .Field("LoadingPanel", &ConsentPreferences::LoadingPanel)
        .Field("SettingsBtn", &ConsentPreferences::SettingsBtn)
        .Method("OpenSettings", &ConsentPreferences::OpenSettings);
}

void ConsentPreferences::Start() { ShowButton(); }

void ConsentPreferences::OpenSettings() {
    if (GameObject* panel = LoadingPanel.Get()) {
        panel->SetActive(true);
    } else {
        Log::Error("ConsentPreferences on '" + gameObject().name() +
                   "': field LoadingPanel is empty; no loading panel is shown");
    }
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    if (ump) ump->Reset();

    bool underAge = false;
    if (AdsManager* ads = AdsManager::Instance()) {
        underAge = ads->IsForFamily;
    } else {
        Log::Warning("ConsentPreferences on '" + gameObject().name() +
                     "': no ads manager; the consent request is not tagged as under age");
    }
    // The completion may come on a consent SDK thread, and after this scene is gone.
    ConsentManager::GatherConsent(
        false, underAge,
        [self = Ref<ConsentPreferences>(this)](sdk::ump::ConsentStatus, std::string) {
            ThreadDispatcher::Enqueue([self] {
                if (ConsentPreferences* preferences = self.Get()) {
                    if (GameObject* panel = preferences->LoadingPanel.Get())
                        panel->SetActive(false);
                    preferences->ShowButton();
                }
                FirebaseManager::UpdateConsentStatus();
            });
        });
}

void ConsentPreferences::ShowButton() {
    Button* button = SettingsBtn.Get();
    if (!button) {
        Log::Error("ConsentPreferences on '" + gameObject().name() +
                   "': field SettingsBtn is empty; the consent-settings button cannot be shown");
        return;
    }
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    const bool obtained = ump && ump->GetConsentStatus() == sdk::ump::ConsentStatus::Obtained;
    button->gameObject().SetActive(obtained);
}

}  // namespace lh
