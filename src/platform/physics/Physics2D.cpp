/*
 * Answers static physics calls by forwarding each one to the world of Engine::Current(). The world
 * is looked up anew on each call, so nothing is cached here, and the first call for an engine also
 * creates its world and hooks it into the frame.
 */
#include "platform/physics/Physics2D.hpp"

#include "platform/physics/PhysicsWorld.hpp"

namespace lh {

namespace {
PhysicsWorld& World() { return PhysicsWorld::Of(Engine::Current()); }
}  // namespace

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius,
                                                     LayerMask layers) {
    std::vector<Collider2D*> results;
    World().OverlapCircle(point, radius, layers, results);
    return results;
}

int Physics2D::OverlapCircleNonAlloc(Vector2 point, float radius, std::vector<Collider2D*>& results,
                                     LayerMask layers) {
    return World().OverlapCircle(point, radius, layers, results);
}

// Gathers the full list of hits and returns its first entry. With several hits the choice follows
// the order in which the world fills the list; nothing here sorts by distance.
Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, LayerMask layers) {
    std::vector<Collider2D*> results;
    World().OverlapCircle(point, radius, layers, results);
    return results.empty() ? nullptr : results.front();
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    World().IgnoreLayerCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    return World().GetIgnoreLayerCollision(a, b);
}

Vector2 Physics2D::gravity() { return World().gravity(); }

void Physics2D::SetGravity(Vector2 gravity) { World().SetGravity(gravity); }

void Physics2D::SyncTransforms() { World().SyncTransforms(); }

}  // namespace lh
