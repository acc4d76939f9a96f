/*
 * Lets the user redo the consent choice from a button that shows only when the consent SDK reports
 * Obtained. A press puts up the loading panel, resets the SDK and asks for a new request. Two
 * paths lead back from there: the request's completion, handed to ThreadDispatcher, and a
 * coroutine that polls ConsentManager once per frame up to a time limit. Both hide the panel and
 * set the button again, so either may come first, but only the completion passes the choice to
 * Firebase.
 */
#include "ads/ConsentPreferences.hpp"

#include <string>

#include "ads/AdsManager.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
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
    const bool started = ConsentManager::GatherConsent(
        false, underAge,
        [self = Ref<ConsentPreferences>(this)](sdk::ump::ConsentStatus, std::string) {
            // The Ref is looked up when the queued action runs, since the scene may go between the
            // completion and that moment. Firebase gets the choice in both branches.
            ThreadDispatcher::Enqueue([self] {
                if (ConsentPreferences* preferences = self.Get())
                    preferences->OnRequestEnded();
                else
                    FirebaseManager::UpdateConsentStatus();
            });
        });
    // Another request (the test panel's, or an earlier press) will not answer this one: its end
    // is this press's end too. Either way a request that never ends does not keep the panel up.
    if (!started)
        Log::Warning("ConsentPreferences on '" + gameObject().name() +
                     "': another consent request is running; the settings wait for it to end");
    StartCoroutine(WaitForRunningRequest());
}

Routine ConsentPreferences::WaitForRunningRequest() {
    float waited = 0;
    while (ConsentManager::IsFetching() && waited < kWaitForRunningSeconds) {
        co_await NextFrame{};
        // Unscaled time keeps the limit running while the game is paused. With frames of 0.5 s the
        // loop gives up after 60 of them.
        waited += Time::unscaledDeltaTime();
    }
    // The loop also ends on the time limit, so asking again tells a timeout from a request that
    // ended.
    if (ConsentManager::IsFetching())
        Log::Warning("ConsentPreferences on '" + gameObject().name() +
                     "': the running consent request did not end; the loading panel is hidden");
    // Firebase heard that request's outcome from the kit when the flags changed.
    if (GameObject* panel = LoadingPanel.Get()) panel->SetActive(false);
    ShowButton();
}

// May run after the coroutine has given up: the late answer still sets the button and reaches
// Firebase.
void ConsentPreferences::OnRequestEnded() {
    if (GameObject* panel = LoadingPanel.Get()) panel->SetActive(false);
    ShowButton();
    FirebaseManager::UpdateConsentStatus();
}

void ConsentPreferences::ShowButton() {
    Button* button = SettingsBtn.Get();
    if (!button) {
        Log::Error("ConsentPreferences on '" + gameObject().name() +
                   "': field SettingsBtn is empty; the consent-settings button cannot be shown");
        return;
    }
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    // Without the consent SDK the status counts as not obtained, and the button is hidden.
    const bool obtained = ump && ump->GetConsentStatus() == sdk::ump::ConsentStatus::Obtained;
    button->gameObject().SetActive(obtained);
}

}  // namespace lh
