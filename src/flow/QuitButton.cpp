#include "flow/QuitButton.hpp"

#include "flow/MenuHelpers.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void QuitButton::Register(TypeRegistry& registry) {
    registry.Register<QuitButton>("QuitButton").Method("Quit", &QuitButton::Quit);
}

void QuitButton::OnEnable() {
    if (engine().device().SupportsQuit()) return;
    Log::Debug("this platform ends apps itself; hiding the quit button \"" + gameObject().Path() +
               "\"");
    gameObject().SetActive(false);
}

void QuitButton::Quit() {
    menu::PlayButtonClick();
    // Every write is committed as it happens; saving makes it durable on the disk too, so
    // nothing the player did is lost however the process ends after this.
    engine().prefs().Save();
    engine().device().Quit();
}

}  // namespace lh
