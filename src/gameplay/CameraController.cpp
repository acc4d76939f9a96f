/*
 * Follows an object with a horizontal look-ahead that flips with its direction of travel. Start
 * snaps the camera into place through FindPlayer, then Update compares rounded x positions to set
 * faceLeft and glides toward Target. Both record lastX for the next comparison.
 */
#include "gameplay/CameraController.hpp"

#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void CameraController::Register(TypeRegistry& registry) {
    registry.Register<CameraController>("CameraController")
        .Field("damping", &CameraController::damping)
        .Field("offset", &CameraController::offset)
        .Field("faceLeft", &CameraController::faceLeft)
        .Field("player", &CameraController::player)
        .Method("FindPlayer", &CameraController::FindPlayer);
}

std::int32_t CameraController::RoundHalfToEven(float value) {
    // In double the sum with 0.5 is exact for values just below a half, which float could round up
    // to the next integer.
    double v = value;
    double nearest = std::floor(v + 0.5);
    // For 2.5 the floor gives 3, which is odd, so it drops to 2; 3.5 gives 4 and stays.
    if (nearest - v == 0.5 && std::fmod(nearest, 2.0) != 0.0) nearest -= 1.0;
    return static_cast<std::int32_t>(nearest);
}

void CameraController::Start() {
    // faceLeft alone picks the side, so a negative offset must not reverse it.
    offset.x = std::fabs(offset.x);
    if (!player) {
        Log::Error("CameraController on " + gameObject().Path() + ": player is not set");
        return;
    }
    FindPlayer(faceLeft);
}

Vector3 CameraController::Target(Vector3 p, float z) const {
    return {faceLeft ? p.x - offset.x : p.x + offset.x, p.y + offset.y, z};
}

void CameraController::FindPlayer(bool playerFaceLeft) {
    GameObject* followed = player.Get();
    if (!followed) return;
    Vector3 p = followed->transform().Position();
    // Seeds the comparison, so the first Update does not mistake the starting position for
    // movement.
    lastX = RoundHalfToEven(p.x);
    float z = transform().Position().z;
    transform().SetPosition(
        {playerFaceLeft ? p.x - offset.x : p.x + offset.x, p.y + offset.y, z});
}

void CameraController::Update() {
    GameObject* followed = player.Get();
    if (!followed) return;
    Vector3 p = followed->transform().Position();
    std::int32_t roundedX = RoundHalfToEven(p.x);
    // Only a change of the rounded x turns the look-ahead, so jitter within a unit does not.
    if (lastX < roundedX)
        faceLeft = false;
    else if (lastX > roundedX)
        faceLeft = true;
    lastX = roundedX;

    Vector3 current = transform().Position();
    // Keeps the camera's own z. At damping 1.5 and a 0.02 s frame it moves at most 0.03 units.
    transform().SetPosition(
        Vector3::MoveTowards(current, Target(p, current.z), damping * Time::deltaTime()));
}

}  // namespace lh
