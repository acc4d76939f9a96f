#include "flow/rateus.hpp"

#include <string>

#include "ads/LinkOpener.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/SoundManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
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
    // "Rate" says the player saw the store page; a link that did not open leaves it unset.
    if (LinkOpener::Open(LinkOpener::StorePage(), "rateus on \"" + gameObject().Path() + "\""))
        engine().prefs().SetInt(PrefKeys::kRate, PrefKeys::kYes);
}

}  // namespace lh
