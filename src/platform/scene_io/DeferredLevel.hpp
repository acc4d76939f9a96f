#pragma once
// The map of a level root that a scene file leaves inactive ({"level": "levels/level9.tmj",
// "active": false}), built when the root is first activated. A scene that holds many levels
// plays one of them, and building every map at the scene's load took most of its load time.

#include <string>

#include "platform/core/Behaviour.hpp"

namespace lh {

class DeferredLevel final : public Behaviour {
public:
    /// The map, inside the assets folder.
    std::string map;

    /// Builds the map under a child "Map" of the root; a map that cannot be built is logged
    /// naming file, layer, object and property, and the root stays empty.
    void Awake() override;
};

}  // namespace lh
