#include "flow/LevelSelect.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {

// The button's name as a plain decimal index (no sign, no leading zero), the only form in
// which the "Level" key built from the name matches the one built from the number.
std::optional<int> LevelIndexOf(std::string_view name) {
    if (name.empty() || (name.size() > 1 && name.front() == '0')) return std::nullopt;
    int index = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (ec != std::errc() || end != name.data() + name.size() || name.front() == '-')
        return std::nullopt;
    return index;
}

}  // namespace

void LevelSelect::Register(TypeRegistry& registry) {
    registry.Register<LevelSelect>("LevelSelect").Field("lvlname", &LevelSelect::lvlname);
}

void LevelSelect::Awake() {
    const std::optional<int> index = LevelIndexOf(name());
    if (!index) {
        Log::Error("LevelSelect on \"" + gameObject().Path() +
                   "\": a level button must be named with its level index in decimal");
        return;
    }
    if (!lvlname) {
        Log::Error("LevelSelect on \"" + gameObject().Path() + "\": lvlname is not set");
        return;
    }
    lvlname->text = std::to_string(static_cast<long long>(*index) + 1);
}

void LevelSelect::Start() {
    if (!LevelIndexOf(name())) return;  // reported when created
    if (engine().prefs().GetInt(PrefKeys::LevelKey(name())) != PrefKeys::kYes) return;
    if (GameObject* unlocked = gameObject().GetChild(0))
        unlocked->SetActive(true);
    else
        Log::Error("LevelSelect on \"" + gameObject().Path() +
                   "\": no child 0 to show the unlocked look with");
}

}  // namespace lh
