/*
 * Shifts a material's texture offset along x in proportion to frame time; Start fetches the
 * material that Update then writes to.
 */
#include "gameplay/BgScroller.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Renderer.hpp"

namespace lh {

void BgScroller::Register(TypeRegistry& registry) {
    registry.Register<BgScroller>("BgScroller")
        .Field("distance", &BgScroller::distance)
        .Field("scrollSpeed", &BgScroller::scrollSpeed);
}

void BgScroller::Start() {
    if (auto* renderer = GetComponent<Renderer>())
        mat = &renderer->material();  // its own copy: other users of the material stay still
    else
        Log::Error("BgScroller on " + gameObject().Path() + ": no renderer to scroll");
}

void BgScroller::Update() {
    // Stays null when Start found no renderer, so nothing scrolls.
    if (!mat) return;
    // At speed 0.5, two seconds add 1.0, one full texture width.
    distance += Time::deltaTime() * scrollSpeed;
    mat->mainTextureOffset = {distance, 0.0f};
}

}  // namespace lh
