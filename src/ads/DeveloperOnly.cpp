#include "ads/DeveloperOnly.hpp"

#include "ads/AdConstants.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void DeveloperOnly::Register(TypeRegistry& registry) {
    registry.Register<DeveloperOnly>("DeveloperOnly");
}

void DeveloperOnly::OnEnable() {
    // Debug mode only changes through the developer gesture, which ends the app: the answer
    // holds for as long as the scene does.
    if (!AdConstants::IsDebugBuild()) gameObject().SetActive(false);
}

}  // namespace lh
