#include "flow/ForBigBanner.hpp"

#include "ads/AdsManager.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void ForBigBanner::Register(TypeRegistry& registry) {
    registry.Register<ForBigBanner>("ForBigBanner");
}

// Without an ads manager (a scene opened on its own) there is no ad to show: skip.
void ForBigBanner::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowMREC();
}

void ForBigBanner::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->HideMREC();
}

}  // namespace lh
