/*
 * Hands one type registry to the Register function of each behaviour listed, so the caller sets up
 * the menu, shop, skin and settings types in one call. The names a behaviour exposes stay in its
 * own class, as in SettingPopup; a new behaviour needs an include and a call here.
 */
#include "flow/MenuTypes.hpp"

#include "flow/ControlToggles.hpp"
#include "flow/ControlsPage.hpp"
#include "flow/FocusPause.hpp"
#include "flow/LevelPages.hpp"
#include "flow/MainMenu.hpp"
#include "flow/QuitButton.hpp"
#include "flow/RewardedVideoAdCaller.hpp"
#include "flow/SettingPopup.hpp"
#include "flow/ShopHand.hpp"
#include "flow/characterchange.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterMenuTypes(TypeRegistry& registry) {
    characterchange::Register(registry);
    MainMenu::Register(registry);
    LevelPages::Register(registry);
    RewardedVideoAdCaller::Register(registry);
    ShopHand::Register(registry);
    SettingPopup::Register(registry);
    // Parts of the settings panel: every scene with the panel holds them.
    ControlsPage::Register(registry);
    FocusPause::Register(registry);
    ControlToggles::Register(registry);
    QuitButton::Register(registry);
}

}  // namespace lh
