/*
 * Gives a scene button one method that passes the press on to the ads manager; without a manager
 * it opens nothing and logs an error naming the object that the button sits on.
 */
#include "ads/PrivacyPolicyBtn.hpp"

#include "ads/AdsManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void PrivacyPolicyBtn::Register(TypeRegistry& registry) {
    registry.Register<PrivacyPolicyBtn>("PrivacyPolicyBtn")
        .Method("VisitWebsite", &PrivacyPolicyBtn::VisitWebsite);
}

void PrivacyPolicyBtn::VisitWebsite() {
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->VisitPrivacyPolicy();
        return;
    }
    Log::Error("PrivacyPolicyBtn on '" + gameObject().name() +
               "': no ads manager; the privacy policy is not opened");
}

}  // namespace lh
