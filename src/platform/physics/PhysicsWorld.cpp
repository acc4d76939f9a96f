/*
 * Connects the Box2D simulation to the engine's frame. Of creates the world as an engine service
 * and hooks Step into the physics phase; the other calls pass on to WorldImpl, with vectors
 * converted and layer indices checked on the way.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include <string>

#include "platform/core/Log.hpp"
#include "platform/physics/WorldImpl.hpp"

namespace lh {

namespace {
bool ValidLayer(int layer, const char* call) {
    if (layer >= 0 && layer < 32) return true;
    Log::Error(std::string(call) + ": layer " + std::to_string(layer) +
               " is outside 0..31; nothing changed");
    return false;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<physics::WorldImpl>()) {}

// The hook's lambda holds a reference to this world, so it must be removed before the world is
// gone. m_engine is null if the world was never reached through Of, and then there is no hook.
PhysicsWorld::~PhysicsWorld() {
    if (m_engine) m_engine->RemovePhaseHook(m_hook);
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    PhysicsWorld& world = engine.Service<PhysicsWorld>();
    // m_engine doubles as the mark that the hook exists. Without this test each call to Of would
    // add another hook, and the world would step several times per fixed step.
    if (!world.m_engine) {
        world.m_engine = &engine;
        world.m_hook = engine.AddPhaseHook(FramePhase::PhysicsStep, [&world, &engine] {
            world.Step(engine.time().fixedDeltaTime);
        });
    }
    return world;
}

void PhysicsWorld::Step(float seconds) { m_impl->Step(seconds); }

void PhysicsWorld::SyncTransforms() { m_impl->SyncTransforms(); }

Vector2 PhysicsWorld::gravity() const {
    b2Vec2 g = m_impl->world().GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    m_impl->world().SetGravity({gravity.x, gravity.y});
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "IgnoreLayerCollision") || !ValidLayer(b, "IgnoreLayerCollision")) return;
    // WorldImpl stores whether layers collide, the opposite of `ignore`, hence the negation here
    // and in GetIgnoreLayerCollision.
    m_impl->SetLayerCollision(a, b, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // A bad index answers false, the same as for layers that do meet.
    if (!ValidLayer(a, "GetIgnoreLayerCollision") || !ValidLayer(b, "GetIgnoreLayerCollision"))
        return false;
    return !m_impl->LayersCollide(a, b);
}

int PhysicsWorld::OverlapCircle(Vector2 center, float radius, LayerMask layers,
                                std::vector<Collider2D*>& results) {
    return m_impl->OverlapCircle({center.x, center.y}, radius, layers, results);
}

int PhysicsWorld::BodyCount() const { return m_impl->BodyCount(); }

std::uint64_t PhysicsWorld::StepCount() const { return m_impl->StepCount(); }

float PhysicsWorld::StaticFloor() const { return m_impl->StaticFloor(); }

}  // namespace lh
