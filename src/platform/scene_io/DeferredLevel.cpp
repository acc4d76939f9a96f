/*
 * Builds a level's map below its own object on Awake, using the SceneLoader that builds scene
 * files.
 */
#include "platform/scene_io/DeferredLevel.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh {

void DeferredLevel::Awake() {
    // json::array keeps the outer list an array, as BuildObjects requires; the inner pairs become
    // its single object.
    const nlohmann::json objects = nlohmann::json::array({{{"name", "Map"}, {"level", map}}});
    const std::string error =
        SceneLoader::Of(engine()).BuildObjects(objects, "level of '" + gameObject().Path() + "'",
                                               &gameObject());
    if (!error.empty()) Log::Error(error);
}

}  // namespace lh
