/*
 * Keeps the chosen hand the same in three places: the stored preference, the shared GameManager
 * value and the highlighted button. Start copies the preference into the other two, and HandSelect
 * changes all three together.
 */
#include "flow/ShopHand.hpp"

#include "flow/MenuHelpers.hpp"
#include "flow/PrefKeys.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {
constexpr const char* kWho = "ShopHand";
}

void ShopHand::Register(TypeRegistry& registry) {
    registry.Register<ShopHand>("ShopHand")
        .Field("hands", &ShopHand::hands)
        .Method("HandSelect", &ShopHand::HandSelect);
}

void ShopHand::Start() {
    GameManager& game = GameManager::Instance();
    game.HandSelected = engine().prefs().GetInt(PrefKeys::kHandSelected);
    menu::SetButtonChild(hands, game.HandSelected, menu::kHighlightChild, true, kWho);
}

void ShopHand::HandSelect(int x) {
    if (engine().prefs().GetInt(PrefKeys::HandKey(x)) != PrefKeys::kYes) return;
    GameManager& game = GameManager::Instance();
    // Must run before HandSelected is overwritten, because the old index tells which button to
    // dim. Choosing the current hand again turns its highlight off here and on again below.
    menu::SetButtonChild(hands, game.HandSelected, menu::kHighlightChild, false, kWho);
    engine().prefs().SetInt(PrefKeys::kHandSelected, x);
    game.HandSelected = x;
    menu::SetButtonChild(hands, x, menu::kHighlightChild, true, kWho);
}

}  // namespace lh
