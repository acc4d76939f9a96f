#pragma once
// Draws one sprite at its object's transform.

#include <memory>

#include "platform/core/Math.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Sprite.hpp"

namespace lh {

/// A sprite drawn at the object's position, rotation and scale, placed by the sprite's pivot.
class SpriteRenderer : public Renderer {
public:
    /// The image; null draws nothing.
    std::shared_ptr<Sprite> sprite;
    /// Tint multiplied with the image (and with the material's colour).
    Color color;
    /// Mirrors the image horizontally / vertically, without changing the transform.
    bool flipX = false;
    bool flipY = false;
};

}  // namespace lh
