#pragma once
// How a renderer draws its image: a tint and the placement of the texture inside the quad.
//
// Material file (JSON), e.g. "materials/background.json":
//   {"color": [1, 1, 1, 1], "mainTextureOffset": [0, 0], "mainTextureScale": [2, 1]}

#include <string>

#include "platform/core/Math.hpp"

namespace lh {

/// Drawing settings shared by the renderers that use it. The texture repeats, so an offset that
/// grows scrolls it without end.
class Material {
public:
    /// Name of the material (its file's stem, or given in code).
    std::string name;
    /// Multiplies the renderer's own colour.
    Color color;
    /// Shift of the texture, in texture sizes (1 = one whole image); x to the left, y down.
    Vector2 mainTextureOffset;
    /// How many times the texture repeats across the quad.
    Vector2 mainTextureScale{1, 1};
};

}  // namespace lh
