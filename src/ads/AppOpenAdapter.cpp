#include "ads/AppOpenAdapter.hpp"

#include "ads/AdConstants.hpp"
#include "ads/AdsManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void AppOpenAdapter::Register(TypeRegistry& registry) {
    registry.Register<AppOpenAdapter>("AppOpenAdapter");
}

void AppOpenAdapter::Start() {
    // Asked every time: the first question after install stores the key and answers false, so
    // the very first run never turns auto-show on.
    if (!AdConstants::ShowAppOpenAfterwards()) return;
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->SetAppOpenAutoShow(true);
        return;
    }
    Log::Error("AppOpenAdapter on '" + gameObject().name() +
               "': no ads manager; app-open ads do not show on load");
}

void AppOpenAdapter::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->SetAppOpenAutoShow(false);
}

}  // namespace lh
