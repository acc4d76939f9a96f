#pragma once
// Registration of the render library's component and asset types for scene files, and loading
// of registered assets from code.

#include <memory>
#include <string>
#include <typeindex>

namespace lh {

class Engine;

/// Registers Renderer, SpriteRenderer, Camera, Animator, ParticleSystem and SkinSwapper with the
/// engine's registry, and the loaders of sprites (PNG/SVG images), animation clips, animator
/// controllers and materials (JSON files). Each asset file is read once and shared. Calling it
/// again changes nothing.
void RegisterRenderTypes(Engine& engine);

/// The asset at `relativePath` inside the engine's assets folder, through the loader registered
/// for `type`; null with `error` naming the path when there is no loader, the path leaves the
/// folder or the file cannot be loaded.
std::shared_ptr<void> LoadAssetOfType(Engine& engine, std::type_index type,
                                      const std::string& relativePath, std::string& error);

/// LoadAssetOfType for an asset type T (Sprite, AnimationClip, AudioClip ...).
template <class T>
std::shared_ptr<T> LoadAsset(Engine& engine, const std::string& relativePath, std::string& error) {
    return std::static_pointer_cast<T>(LoadAssetOfType(engine, typeid(T), relativePath, error));
}

}  // namespace lh
