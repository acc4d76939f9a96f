/*
 * Dresses a character by loading each file of the chosen folder and handing the sprite to the
 * matching part in both body lists. Start and Next go through Swap, which checks the range and
 * records the set worn.
 */
#include "platform/render/SkinSwapper.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

void SkinSwapper::Register(TypeRegistry& registry) {
    registry.Register<SkinSwapper>("SkinSwapper")
        .Field("folders", &SkinSwapper::folders)
        .Field("files", &SkinSwapper::files)
        .Field("body1", &SkinSwapper::body1)
        .Field("body2", &SkinSwapper::body2)
        .Field("index", &SkinSwapper::index)
        .Method("Swap", &SkinSwapper::Swap)
        .Method("Next", &SkinSwapper::Next);
}

void SkinSwapper::Start() { Swap(index); }

void SkinSwapper::Next() {
    // Without folders the modulo below would divide by zero.
    if (folders.empty()) return;
    // With 3 sets, 2 wraps to 0; while m_current is still -1 this picks set 0.
    Swap((m_current + 1) % static_cast<int>(folders.size()));
}

void SkinSwapper::Swap(int set) {
    if (set < 0 || set >= static_cast<int>(folders.size())) {
        Log::Error("SkinSwapper on \"" + gameObject().Path() + "\": set " + std::to_string(set) +
                   " does not exist (" + std::to_string(folders.size()) + " sets)");
        return;
    }
    const std::string& folder = folders[static_cast<std::size_t>(set)];
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::string path = folder + "/" + files[k];
        std::string error;
        auto sprite = LoadAsset<Sprite>(engine(), path, error);
        if (!sprite) {
            Log::Error("SkinSwapper on \"" + gameObject().Path() + "\": " + error);
            // Skips this sprite only; the remaining files are still tried.
            continue;
        }
        for (auto* list : {&body1, &body2}) {
            // A list may be shorter than files: with 4 entries in body2, k = 4 changes body1
            // alone.
            if (k >= list->size()) continue;
            GameObject* part = (*list)[k].Get();
            if (!part) continue;
            if (auto* renderer = part->GetComponent<SpriteRenderer>())
                renderer->sprite = sprite;
            else
                Log::Error("SkinSwapper on \"" + gameObject().Path() + "\": part \"" +
                           part->Path() + "\" has no SpriteRenderer");
        }
    }
    // Reached even when some sprites failed to load, so Next moves on from this set; an
    // out-of-range set returned earlier.
    m_current = set;
}

}  // namespace lh
