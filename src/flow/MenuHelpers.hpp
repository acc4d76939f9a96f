#pragma once
// Small helpers shared by the menu, the hand shop and the settings panel.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.hpp"

namespace lh {

class GameObject;

namespace menu {

/// Child of a hand button that is its highlight.
inline constexpr int kHighlightChild = 0;
/// Child of a hand button that is its lock badge.
inline constexpr int kLockChild = 1;

/// Plays `buttonClick` once on the effect source of the shared sound player; reports and skips
/// when there is none.
void PlayButtonClick();

/// Shows or hides child `child` of `buttons[index]`; an empty list does nothing. An index outside the list, a missing
/// button or a missing child is reported naming `who` and changes nothing.
void SetButtonChild(const std::vector<Ref<GameObject>>& buttons, int index, int child, bool active,
                    std::string_view who);

/// The index a button's name states ("0", "12"): plain decimal digits, no sign, no leading
/// zero; empty for any other name.
std::optional<int> IndexFromName(std::string_view name);

/// Shows or hides an optional object; a missing one is reported naming `who` and `field`.
void SetActiveChecked(const Ref<GameObject>& object, bool active, std::string_view who,
                      std::string_view field);

}  // namespace menu
}  // namespace lh
