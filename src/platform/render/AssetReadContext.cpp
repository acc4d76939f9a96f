/*
 * Serves the shared value codecs while they read an asset file: requests for scene objects or
 * prefabs fail, and assets are loaded through the engine's registry. Every failure goes through
 * Fail, which prefixes the place recorded by the live Scope objects.
 */
#include "platform/render/AssetReadContext.hpp"

#include "platform/core/AssetPath.hpp"

#include <algorithm>

#include "platform/core/Engine.hpp"
#include "platform/core/SceneError.hpp"

namespace lh {

void AssetReadContext::Fail(const std::string& what) {
    std::string where;
    for (const std::string& step : m_where) {
        // A step that starts with a bracket joins the one before it without a dot: "keys" and
        // "[0]" give "keys[0]". front() needs each step to be non-empty.
        if (!where.empty() && step.front() != '[') where += '.';
        where += step;
    }
    throw SceneError(where.empty() ? what : where + ": " + what);
}

GameObject& AssetReadContext::Holder() { Fail("an asset file holds no scene objects"); }

GameObject* AssetReadContext::ResolveObject(std::string_view reference) {
    Fail("an asset file cannot refer to scene objects (\"" + std::string(reference) + "\")");
}

std::shared_ptr<PrefabAsset> AssetReadContext::LoadPrefab(const std::string& path) {
    Fail("an asset file cannot name prefabs (\"" + path + "\")");
}

std::shared_ptr<void> AssetReadContext::LoadAsset(std::type_index type, const std::string& path) {
    const auto* loader = m_engine.Registry().FindAssetLoader(type);
    if (!loader) Fail("no loader for this kind of asset (\"" + path + "\")");
    std::string error;
    auto full = ResolveAssetPath(m_engine.AssetsDir(), path, error);
    if (!full) Fail(error);
    auto asset = (*loader)(full->string(), error);
    if (!asset) Fail("asset \"" + path + "\": " + error);
    return asset;
}


}  // namespace lh
