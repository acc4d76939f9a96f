#include "flow/characterchange.hpp"

#include <string>

#include "flow/PrefKeys.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

void FieldCodec<change>::Read(const nlohmann::json& j, change& out, FieldContext& ctx) {
    if (j.is_array()) {
        FieldCodec<std::vector<std::shared_ptr<Sprite>>>::Read(j, out.items, ctx);
        return;
    }
    if (!j.is_object()) ctx.Fail("expected a sprite set {\"items\": [...]}, found " + JsonKind(j));
    for (const auto& [key, value] : j.items())
        if (key != "items") ctx.Fail("a sprite set has no field \"" + key + "\"");
    auto items = j.find("items");
    if (items == j.end()) ctx.Fail("a sprite set needs \"items\"");
    FieldCodec<std::vector<std::shared_ptr<Sprite>>>::Read(*items, out.items, ctx);
}

void characterchange::Register(TypeRegistry& registry) {
    registry.Register<characterchange>("characterchange")
        .Field("characters", &characterchange::characters)
        .Field("body1", &characterchange::body1)
        .Field("body2", &characterchange::body2)
        .Field("ispick", &characterchange::ispick)
        .Field("ismenu", &characterchange::ismenu)
        .Field("index", &characterchange::index)
        .Method("swap", &characterchange::swap);
}

void characterchange::Start() {
    swap(GameManager::Instance().HandSelected);
    if (ispick) {
        swap(index);
        if (engine().prefs().GetInt(PrefKeys::HandKey(index)) == PrefKeys::kYes) {
            gameObject().SetActive(false);
            return;
        }
    }
    if (ismenu) swap(engine().device().RandomRange(1, kMenuHandMax + 1));
}

void characterchange::swap(int x) {
    const std::string who = "characterchange on \"" + gameObject().Path() + "\": ";
    if (x < 0 || x >= static_cast<int>(characters.size())) {
        Log::Error(who + "hand " + std::to_string(x) + " has no sprite set (" +
                   std::to_string(characters.size()) + " sets)");
        return;
    }
    const auto& items = characters[static_cast<std::size_t>(x)].items;
    if (items.size() < body1.size()) {
        Log::Error(who + "the sprite set of hand " + std::to_string(x) + " has " +
                   std::to_string(items.size()) + " sprites for " + std::to_string(body1.size()) +
                   " body parts");
        return;
    }
    auto dress = [&](const Ref<GameObject>& part, const std::shared_ptr<Sprite>& sprite) {
        GameObject* object = part.Get();
        if (!object) return;
        if (auto* renderer = object->GetComponent<SpriteRenderer>())
            renderer->sprite = sprite;
        else
            Log::Error(who + "body part \"" + object->Path() + "\" has no SpriteRenderer");
    };
    for (std::size_t k = 0; k < body1.size(); ++k) {
        dress(body1[k], items[k]);
        // A shorter second list leaves the remaining parts with one copy only.
        if (k < body2.size()) dress(body2[k], items[k]);
    }
}

}  // namespace lh
