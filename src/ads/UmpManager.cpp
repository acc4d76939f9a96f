#include "ads/UmpManager.hpp"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "ads/ConsentManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

using ConsentForm = sdk::ump::ConsentForm;
using sdk::ump::FormError;

struct UmpManager::Core : std::enable_shared_from_this<UmpManager::Core> {
    // Set on the main thread before the first request; read by the answers.
    std::atomic<sdk::Ump*> ump{nullptr};
    // Cleared when the behaviour goes: later answers end the chain instead of showing forms
    // for a scene that is gone.
    std::atomic<bool> alive{true};
    // The kit's consent flags, set before the first request: they follow what the consent
    // platform stored after each answer, as after any consent request.
    std::shared_ptr<ConsentManager::State> consent;

    // Guards consentForm: written by answers on SDK threads, read from the main thread.
    mutable std::mutex mutex;
    std::shared_ptr<ConsentForm> consentForm;

    static void Report(const char* step, const FormError& error) {
        Log::Error(std::string("UmpManager: ") + step + " failed: " + error.message);
    }

    void OnConsentInfoUpdated(std::optional<FormError> error) {
        if (!alive) return;
        if (error) return Report("updating the consent information", *error);
        sdk::Ump* service = ump.load();
        if (service && consent) ConsentManager::ReadStoredConsent(*service, *consent);
        if (service && service->IsConsentFormAvailable()) LoadForm();
    }

    void LoadForm() {
        sdk::Ump* service = ump.load();
        if (!alive || !service) return;
        service->LoadConsentForm([self = shared_from_this()](std::shared_ptr<ConsentForm> form,
                                                             std::optional<FormError> error) {
            self->OnLoadConsentForm(std::move(form), std::move(error));
        });
    }

    void OnLoadConsentForm(std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
        if (!alive) return;
        if (error) return Report("loading the consent form", *error);
        {
            std::lock_guard lock(mutex);
            consentForm = form;
        }
        sdk::Ump* service = ump.load();
        if (form && service && service->GetConsentStatus() == sdk::ump::ConsentStatus::Required)
            form->Show([self = shared_from_this()](std::optional<FormError> showError) {
                self->OnShowForm(std::move(showError));
            });
    }

    void OnShowForm(std::optional<FormError> error) {
        if (!alive) return;
        if (error) return Report("showing the consent form", *error);
        if (sdk::Ump* service = ump.load(); service && consent)
            ConsentManager::ReadStoredConsent(*service, *consent);
        // A fresh form, shown again only while consent is still required.
        LoadForm();
    }
};

void UmpManager::Register(TypeRegistry& registry) { registry.Register<UmpManager>("UmpManager"); }

UmpManager::UmpManager() : m_core(std::make_shared<Core>()) {}

void UmpManager::Start() {
    sdk::Ump* ump = sdk::SdkServices::Current().ump;
    if (!ump) {
        Log::Warning("UmpManager on '" + gameObject().name() +
                     "': no consent SDK; no consent is asked for");
        return;
    }
    m_core->ump = ump;
    m_core->consent = ConsentManager::SharedState();

    sdk::ump::ConsentDebugSettings debug;
    debug.debugGeography = sdk::ump::DebugGeography::EEA;
    debug.testDeviceHashedIds = {""};
    sdk::ump::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.consentDebugSettings = debug;
    ump->Update(request, [core = m_core](std::optional<FormError> error) {
        core->OnConsentInfoUpdated(std::move(error));
    });
}

void UmpManager::OnDestroy() { m_core->alive = false; }

void UmpManager::OnConsentInfoUpdated(std::optional<FormError> error) {
    m_core->OnConsentInfoUpdated(std::move(error));
}

void UmpManager::LoadForm() { m_core->LoadForm(); }

void UmpManager::OnLoadConsentForm(std::shared_ptr<ConsentForm> form,
                                   std::optional<FormError> error) {
    m_core->OnLoadConsentForm(std::move(form), std::move(error));
}

void UmpManager::OnShowForm(std::optional<FormError> error) {
    m_core->OnShowForm(std::move(error));
}

std::shared_ptr<ConsentForm> UmpManager::LoadedForm() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->consentForm;
}

}  // namespace lh
