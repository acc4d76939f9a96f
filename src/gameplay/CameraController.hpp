#pragma once
// Keeps the camera on the character with a look-ahead toward the side it is heading.

#include <cstdint>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

class CameraController : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    float damping = 1.5f;     ///< top speed toward the target, world units per second
    Vector2 offset;           ///< x: look-ahead distance (sign ignored); y: height above
    bool faceLeft = false;    ///< the look-ahead points to the left
    Ref<GameObject> player;   ///< the followed object
    std::int32_t lastX = 0;   ///< the followed object's rounded x as of the last frame

    void Start() override;
    void Update() override;
    /// Snaps the camera to the followed object, looking ahead to the left when asked.
    void FindPlayer(bool playerFaceLeft);

    /// Nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static std::int32_t RoundHalfToEven(float value);

private:
    Vector3 Target(Vector3 playerPosition, float z) const;
};

}  // namespace lh
