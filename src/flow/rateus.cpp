#include "flow/rateus.hpp"

#include <string>

#include "flow/PrefKeys.hpp"
#include "flow/SoundManager.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void rateus::Register(TypeRegistry& registry) {
    registry.Register<rateus>("rateus").Method("Rateus", &rateus::Rateus);
}

void rateus::Rateus() {
    if (SoundManager* sound = SoundManager::instance())
        sound->PlayEffect(sound->buttonClick);
    else
        Log::Warning("rateus: no SoundManager in the scene; the click is not played");
    Device& device = engine().device();
    device.OpenUrl(std::string(kStoreLinkPrefix) + device.PackageIdentifier());
    engine().prefs().SetInt(PrefKeys::kRate, PrefKeys::kYes);
}

}  // namespace lh
