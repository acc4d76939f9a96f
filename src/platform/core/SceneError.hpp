#pragma once

#include <stdexcept>
#include <string>

namespace lh {

/// A scene, prefab or level file that cannot be loaded; the message names file, object and field.
class SceneError : public std::runtime_error {
public:
    explicit SceneError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lh
