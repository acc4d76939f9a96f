#include "gameplay/EnemyAI.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh {

void EnemyAI::Register(TypeRegistry& registry) {
    registry.Register<EnemyAI>("EnemyAI")
        .Field("moveSpeed", &EnemyAI::moveSpeed)
        .Field("ground", &EnemyAI::ground)
        .Field("wall", &EnemyAI::wall)
        .Field("triggerCollider", &EnemyAI::triggerCollider)
        .Method("Reverse", &EnemyAI::Reverse);
}

void EnemyAI::Start() {
    m_physics = &PhysicsWorld::Of(engine());
    rigidbody = GetComponent<Rigidbody2D>();
    if (!rigidbody) Log::Error("EnemyAI on " + gameObject().Path() + ": no Rigidbody2D to move");
    Collider2D* probe = triggerCollider.Get();
    for (Collider2D* c : gameObject().GetComponents<Collider2D>())
        if (c != probe && !c->isTrigger()) {
            m_body = c;
            break;
        }
    // Every turn flips both, so an enemy that starts walking away from its probe never meets an
    // edge or a wall with it.
    if (probe && !ProbeLeads(*probe))
        Log::Warning("EnemyAI on " + gameObject().Path() +
                     ": the sign of moveSpeed walks it away from its probe; mirror the enemy or "
                     "change the sign");
}

bool EnemyAI::ProbeLeads(const Collider2D& probe) const {
    float ahead = probe.transform().Position().x - transform().Position().x;
    return ahead * moveSpeed >= 0;
}

void EnemyAI::Update() {
    if (!rigidbody) return;
    rigidbody->SetVelocity({moveSpeed, rigidbody->velocity().y});
}

void EnemyAI::FixedUpdate() {
    // A fall from the level never ends; the body would be simulated for the rest of the run.
    if (transform().Position().y < m_physics->StaticFloor() - kFallBelowLevel) {
        Log::Debug("EnemyAI on " + gameObject().Path() + ": fell below the level; out of play");
        gameObject().SetActive(false);
        return;
    }
    if (m_physics->StepCount() == m_turnedAtStep) return;
    Collider2D* probe = triggerCollider.Get();
    if (!probe) {
        if (!m_reportedMissing)
            Log::Error("EnemyAI on " + gameObject().Path() + ": triggerCollider is not set");
        m_reportedMissing = true;
        return;
    }
    // In the air (falling, or before the first step has found any contact) the probe touches
    // no ground either; turning then would only mirror the enemy and rebuild its colliders
    // every step. At a landing the body's contact is known a step before the probe's, so only
    // a body that stood at the tick before as well is on a platform edge.
    Collider2D* body = m_body.Get();
    bool standing = !body || body->IsTouchingLayers(ground);
    // One scan of the probe's contacts answers both: ground ahead, and a wall.
    const std::uint32_t touched = probe->TouchedLayers().value;
    bool edge = standing && m_stood && (touched & ground.value) == 0;
    m_stood = standing;
    if (edge || (touched & wall.value) != 0) Reverse();
}

void EnemyAI::Reverse() {
    m_turnedAtStep = PhysicsWorld::Of(engine()).StepCount();
    Vector3 s = transform().LocalScale();
    transform().SetLocalScale({-s.x, s.y, 0.0f});
    moveSpeed = -moveSpeed;
}

}  // namespace lh
