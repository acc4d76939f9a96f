/*
 * Passes one registry to eight behaviours in turn. Each class describes itself, as EnemyAI does
 * with moveSpeed and Reverse, so a new field belongs in its class's Register and only a new type
 * needs a line here.
 */
#include "gameplay/LevelPropTypes.hpp"

#include "gameplay/BasicCameraTracker.hpp"
#include "gameplay/BgScroller.hpp"
#include "gameplay/CameraController.hpp"
#include "gameplay/CheckPoint.hpp"
#include "gameplay/EnemyAI.hpp"
#include "gameplay/PlatformerCamera.hpp"
#include "gameplay/tilemanager.hpp"
#include "gameplay/tileshaker.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLevelPropTypes(TypeRegistry& registry) {
    tileshaker::Register(registry);
    tilemanager::Register(registry);
    EnemyAI::Register(registry);
    CheckPoint::Register(registry);
    CameraController::Register(registry);
    BasicCameraTracker::Register(registry);
    PlatformerCamera::Register(registry);
    BgScroller::Register(registry);
}

}  // namespace lh
