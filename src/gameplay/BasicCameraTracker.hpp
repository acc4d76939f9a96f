#pragma once
// A simple camera follower: eases toward its target and stands still while the game is paused
// or the level is over.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class Main;
class TypeRegistry;

class BasicCameraTracker : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Ref<GameObject> m_Target;             ///< the followed object
    float m_InterpolationFactor = 0.0f;   ///< share of the remaining distance per second
    bool m_UseFixedUpdate = false;        ///< move in the physics tick instead of the late tick
    float m_ZDistance = 10.0f;            ///< distance behind the target along the view axis
    Ref<Main> main;                       ///< the level controller, for its isover flag

    void FixedUpdate() override;
    void LateUpdate() override;
    /// One step of `dt` seconds toward the target.
    void Interpolate(float dt);

private:
    /// The level controller's isover; a missing controller is reported once and holds still.
    bool LevelOver();
    bool m_reportedNoMain = false;
};

}  // namespace lh
