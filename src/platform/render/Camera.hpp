#pragma once
// The orthographic view of the world: where it looks (its transform) and how much it shows.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"

namespace lh {

class Engine;

/// An orthographic camera looking along +z at its object's x, y. Rotation is ignored.
class Camera : public Behaviour {
public:
    /// Tag that makes a camera the main camera.
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// Half the height of the view, in world units, on screens at least as wide as
    /// `referenceAspect`.
    float orthographicSize = 5.0f;
    /// Width over height below which the view keeps the width it has at this aspect and grows
    /// taller instead, so narrow screens lose nothing at the sides; 0 turns it off.
    float referenceAspect = 0.0f;
    /// Fills the screen behind everything drawn.
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    /// The first live camera tagged "MainCamera" of the running engine (in the order cameras
    /// first became active); null when there is none.
    static Camera* main();
    /// The main camera of `engine`.
    static Camera* main(Engine& engine);

    /// Width over height of the screen.
    float aspect() const;
    /// Half the height of the view, in world units, on a screen of `screenAspect` (width over
    /// height): `orthographicSize`, or more below `referenceAspect`.
    float HalfHeightAt(float screenAspect) const;
    /// Half the height of the view on the current screen, in world units.
    float HalfHeight() const { return HalfHeightAt(aspect()); }
    /// Screen pixels (origin bottom-left, y up) of a world point; z is the distance in front
    /// of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// World point under a screen point (pixels, origin bottom-left); the screen point's z is
    /// the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    /// Makes the camera known to the render world.
    void Awake() override;
};

}  // namespace lh
