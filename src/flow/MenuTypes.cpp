#include "flow/MenuTypes.hpp"

#include "flow/ControlToggles.hpp"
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
    RewardedVideoAdCaller::Register(registry);
    ShopHand::Register(registry);
    SettingPopup::Register(registry);
    ControlToggles::Register(registry);
    QuitButton::Register(registry);
}

}  // namespace lh
