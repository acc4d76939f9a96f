/*
 * Gathers the registration of the level scene's behaviours in one call, handing the same registry
 * to each type in turn.
 */
#include "flow/LevelFlowTypes.hpp"

#include "flow/BgSoundController.hpp"
#include "flow/HandOfferPanel.hpp"
#include "flow/Main.hpp"
#include "flow/PanelSwitch.hpp"
#include "flow/RewardedAdButton.hpp"
#include "flow/SoundManager.hpp"
#include "flow/TouchControls.hpp"
#include "flow/WorldEndPanel.hpp"
#include "flow/WorldLook.hpp"
#include "flow/timer.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLevelFlowTypes(TypeRegistry& registry) {
    // Each type describes its own fields and methods in its Register; a new behaviour of this
    // group needs a line here to be registered along with the others.
    Main::Register(registry);
    timer::Register(registry);
    SoundManager::Register(registry);
    BgSoundController::Register(registry);
    PanelSwitch::Register(registry);
    HandOfferPanel::Register(registry);
    RewardedAdButton::Register(registry);
    TouchControls::Register(registry);
    WorldEndPanel::Register(registry);
    WorldLook::Register(registry);
}

}  // namespace lh
