#include "flow/characterchange.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "flow/PrefKeys.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

namespace {

// Fails unless `path` is relative, stays in the assets folder as written and names a file there.
// Where it leads through links is settled by the sprite's own load when the hand is worn, as for
// every asset: resolving each of a character's hundred paths folder by folder at scene load
// would cost more than loading the sprites it wears.
void CheckPath(const std::string& path, FieldContext& ctx) {
    namespace fs = std::filesystem;
    const fs::path rel(path);
    if (path.empty()) ctx.Fail("empty asset path");
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        ctx.Fail("asset path \"" + path + "\" must be relative to the assets folder");
    if (const fs::path normal = rel.lexically_normal(); !normal.empty() && *normal.begin() == "..")
        ctx.Fail("asset path \"" + path + "\" leaves the assets folder");
    const fs::path full = ctx.engine().AssetsDir() / rel;
    std::error_code ec;
    const fs::file_status status = fs::status(full, ec);
    if (!fs::exists(status))
        ctx.Fail("asset \"" + path + "\": cannot open the image \"" + full.string() + "\"");
    if (!fs::is_regular_file(status))
        ctx.Fail("asset path \"" + path + "\" is not a regular file");
}

// The paths of a sprite set, each checked by CheckPath.
void ReadPaths(const nlohmann::json& j, change& out, FieldContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array, found " + JsonKind(j));
    out = change{};
    for (const nlohmann::json& item : j) {
        if (item.is_null()) {
            out.paths.emplace_back();
            continue;
        }
        if (!item.is_string()) ctx.Fail("expected an asset path, found " + JsonKind(item));
        std::string path = item.get<std::string>();
        CheckPath(path, ctx);
        out.paths.push_back(std::move(path));
    }
    out.items.resize(out.paths.size());
}

// Loads the sprites of `set` that a swap may show; false with `error` naming the first that fails.
bool LoadSet(Engine& engine, change& set, std::string& error) {
    for (std::size_t k = 0; k < set.items.size() && k < set.paths.size(); ++k) {
        if (set.paths[k].empty() || set.items[k]) continue;
        set.items[k] = LoadAsset<Sprite>(engine, set.paths[k], error);
        if (!set.items[k]) return false;
    }
    set.loaded = true;
    return true;
}

}  // namespace

void FieldCodec<change>::Read(const nlohmann::json& j, change& out, FieldContext& ctx) {
    if (j.is_array()) {
        ReadPaths(j, out, ctx);
        return;
    }
    if (!j.is_object()) ctx.Fail("expected a sprite set {\"items\": [...]}, found " + JsonKind(j));
    for (const auto& [key, value] : j.items())
        if (key != "items") ctx.Fail("a sprite set has no field \"" + key + "\"");
    auto items = j.find("items");
    if (items == j.end()) ctx.Fail("a sprite set needs \"items\"");
    ReadPaths(*items, out, ctx);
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
    change& set = characters[static_cast<std::size_t>(x)];
    const auto& items = set.items;
    if (items.size() < body1.size()) {
        Log::Error(who + "the sprite set of hand " + std::to_string(x) + " has " +
                   std::to_string(items.size()) + " sprites for " + std::to_string(body1.size()) +
                   " body parts");
        return;
    }
    if (std::string error; !set.loaded && !LoadSet(engine(), set, error)) {
        Log::Error(who + "hand " + std::to_string(x) + ": " + error);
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
