/*
 * Finds the main camera and converts between world units and screen pixels, reading the screen
 * size from the render world on each call.
 */
#include "platform/render/Camera.hpp"

#include "platform/core/Engine.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh {

Camera* Camera::main() { return main(Engine::Current()); }

Camera* Camera::main(Engine& engine) { return RenderWorld::Of(engine).MainCamera(); }

float Camera::aspect() const {
    Vector2 screen = RenderWorld::Of(engine()).ScreenSize();
    return screen.x / screen.y;
}

float Camera::HalfHeightAt(float screenAspect) const {
    // A narrow screen keeps the width of the reference view: with size 5 and reference 2, a screen
    // of aspect 1 gets half height 10, so the half width is 10 in both cases.
    if (referenceAspect <= 0.0f || screenAspect <= 0.0f || screenAspect >= referenceAspect)
        return orthographicSize;
    return orthographicSize * referenceAspect / screenAspect;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector2 screen = RenderWorld::Of(engine()).ScreenSize();
    Vector3 eye = transform().Position();
    float halfHeight = HalfHeight(), halfWidth = halfHeight * aspect();
    return {(world.x - eye.x + halfWidth) / (2 * halfWidth) * screen.x,
            (world.y - eye.y + halfHeight) / (2 * halfHeight) * screen.y, world.z - eye.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 point) const {
    Vector2 screen = RenderWorld::Of(engine()).ScreenSize();
    Vector3 eye = transform().Position();
    float halfHeight = HalfHeight(), halfWidth = halfHeight * aspect();
    // Undoes WorldToScreenPoint: with the eye at 0, a half width of 10 and 800 pixels, world x 5
    // maps to 600, and 600 maps back to 5.
    return {eye.x - halfWidth + point.x / screen.x * 2 * halfWidth,
            eye.y - halfHeight + point.y / screen.y * 2 * halfHeight, eye.z + point.z};
}

void Camera::Awake() { RenderWorld::Of(engine()).Add(*this); }

}  // namespace lh
