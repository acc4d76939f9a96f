#include "platform/render/AssetReadContext.hpp"

#include <algorithm>

#include "platform/core/Engine.hpp"
#include "platform/core/SceneError.hpp"

namespace lh {

void AssetReadContext::Fail(const std::string& what) {
    std::string where;
    for (const std::string& step : m_where) {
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
    auto full = ResolveInside(m_engine.AssetsDir(), path, error);
    if (!full) Fail(error);
    auto asset = (*loader)(full->string(), error);
    if (!asset) Fail("asset \"" + path + "\": " + error);
    return asset;
}

std::optional<std::filesystem::path> AssetReadContext::ResolveInside(
    const std::filesystem::path& assetsDir, const std::string& relative, std::string& error) {
    namespace fs = std::filesystem;
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name()) {
        error = "asset path \"" + relative + "\" must be a path relative to the assets folder";
        return std::nullopt;
    }
    if (assetsDir.empty()) {
        error = "asset path \"" + relative + "\": no assets folder is set";
        return std::nullopt;
    }
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assetsDir, ec);
    if (ec) {
        error = "assets folder \"" + assetsDir.string() + "\": " + ec.message();
        return std::nullopt;
    }
    // The canonical form resolves ".." and links; what remains must still lie under the root.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) {
        error = "asset path \"" + relative + "\": " + ec.message();
        return std::nullopt;
    }
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end()) {
        error = "asset path \"" + relative + "\" leaves the assets folder";
        return std::nullopt;
    }
    return full;
}

}  // namespace lh
