#pragma once

#include <optional>
#include <string>

#include "platform/core/Math.hpp"

namespace lh {

class Engine;
class GameObject;

/// A reusable object description that can be instantiated into the running scene.
class PrefabAsset {
public:
    virtual ~PrefabAsset() = default;
    /// Builds a new copy under `parent` (null: a root of the active scene), at `position`
    /// (world) when given, else where the description puts it. Returns null and logs an error
    /// when the description cannot be built.
    virtual GameObject* Instantiate(Engine& engine, GameObject* parent,
                                    std::optional<Vector3> position) const = 0;
    /// Path inside the assets folder.
    virtual const std::string& Path() const = 0;
};

}  // namespace lh
