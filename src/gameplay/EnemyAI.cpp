#include "gameplay/EnemyAI.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"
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
    rigidbody = GetComponent<Rigidbody2D>();
    if (!rigidbody) Log::Error("EnemyAI on " + gameObject().Path() + ": no Rigidbody2D to move");
}

void EnemyAI::Update() {
    if (!rigidbody) return;
    rigidbody->SetVelocity({moveSpeed, rigidbody->velocity().y});
}

void EnemyAI::FixedUpdate() {
    Collider2D* probe = triggerCollider.Get();
    if (!probe) {
        if (!m_reportedMissing)
            Log::Error("EnemyAI on " + gameObject().Path() + ": triggerCollider is not set");
        m_reportedMissing = true;
        return;
    }
    if (!probe->IsTouchingLayers(ground) || probe->IsTouchingLayers(wall)) Reverse();
}

void EnemyAI::Reverse() {
    Vector3 s = transform().LocalScale();
    transform().SetLocalScale({-s.x, s.y, 0.0f});
    moveSpeed = -moveSpeed;
}

}  // namespace lh
