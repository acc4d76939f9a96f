/*
 * Shared helpers for menu screens that look up objects and log a failed lookup instead of
 * dereferencing null. Errors carry the caller's name through `who`, so a log line shows which
 * screen has the broken reference.
 */
#include "flow/MenuHelpers.hpp"

#include <charconv>

#include "flow/SoundManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"

namespace lh::menu {

void PlayButtonClick() {
    SoundManager* sound = SoundManager::instance();
    // The manager is tested first because the clip is read from it in the call below.
    if (!sound) {
        Log::Warning("buttonClick: no SoundManager in the scene");
        return;
    }
    SoundManager::PlayShared(sound->buttonClick);
}

void SetButtonChild(const std::vector<Ref<GameObject>>& buttons, int index, int child, bool active,
                    std::string_view who) {
    // A scene without a hand list (the level selection) gives an empty list: nothing to show.
    if (buttons.empty()) return;
    // Only a non-empty list gets this far, so a bad index is a real mismatch and is logged, unlike
    // the silent return above.
    if (index < 0 || index >= static_cast<int>(buttons.size())) {
        Log::Error(std::string(who) + ": hand " + std::to_string(index) + " has no button (" +
                   std::to_string(buttons.size()) + " buttons)");
        return;
    }
    GameObject* button = buttons[static_cast<std::size_t>(index)].Get();
    if (!button) {
        Log::Error(std::string(who) + ": the button of hand " + std::to_string(index) + " is missing");
        return;
    }
    GameObject* target = button->GetChild(child);
    if (!target) {
        Log::Error(std::string(who) + ": button \"" + button->Path() + "\" has no child " +
                   std::to_string(child));
        return;
    }
    target->SetActive(active);
}

// Accepts only the plain decimal form, so each index has exactly one name: "0" and "12" parse,
// while "07" is refused for its leading zero.
std::optional<int> IndexFromName(std::string_view name) {
    if (name.empty() || (name.size() > 1 && name[0] == '0')) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // Parsing must consume the whole name: "12a" stops at the letter and fails. "-3" parses but is
    // refused as negative, and a number too large for int reports an error.
    if (error != std::errc() || end != name.data() + name.size() || value < 0) return std::nullopt;
    return value;
}

// `field` is used only in the error text, to name the unset reference.
void SetActiveChecked(const Ref<GameObject>& object, bool active, std::string_view who,
                      std::string_view field) {
    if (GameObject* o = object.Get()) {
        o->SetActive(active);
        return;
    }
    Log::Error(std::string(who) + ": " + std::string(field) + " is not set");
}

}  // namespace lh::menu
