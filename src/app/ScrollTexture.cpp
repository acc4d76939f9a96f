/*
 * Each Update shifts the main texture offset of the object's Renderer by scrollSpeed times the
 * frame time; without a Renderer it does nothing.
 */
#include "app/ScrollTexture.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/render/Renderer.hpp"

namespace lh {

void ScrollTexture::Register(TypeRegistry& registry) {
    registry.Register<ScrollTexture>("ScrollTexture")
        .Field("scrollSpeed", &ScrollTexture::scrollSpeed);
}

void ScrollTexture::Update() {
    if (auto* renderer = GetComponent<Renderer>()) {
        Material& m = renderer->material();
        m.mainTextureOffset.x += Time::deltaTime() * scrollSpeed;
        // Dropping the whole part keeps the offset under one texture width: 1.01 becomes 0.01,
        // -1.25 becomes -0.25.
        m.mainTextureOffset.x -= static_cast<float>(static_cast<int>(m.mainTextureOffset.x));
    }
}

}  // namespace lh
