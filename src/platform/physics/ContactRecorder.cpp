/*
 * Turns Box2D's fixture contacts into one event per pair of colliders and filters pairs by layer.
 * BeginContact and EndContact keep a count per pair in m_touching: rising from 0 to 1 records an
 * event, falling to 0 removes the pair. A pair that ends during a rebuild waits in m_resumable, so
 * touching again before StepDone records nothing.
 */
#include "platform/physics/ContactRecorder.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <functional>

#include "platform/physics/PhysicsRecords.hpp"

namespace lh::physics {

std::size_t ContactRecorder::PairHash::operator()(const Pair& p) const noexcept {
    std::size_t h = std::hash<const void*>()(p.lo);
    return h ^ (std::hash<const void*>()(p.hi) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// std::less gives unrelated pointers a consistent order, so (a, b) and (b, a) yield one key, which
// the order-sensitive hash needs.
ContactRecorder::Pair ContactRecorder::Key(const Collider2D* a, const Collider2D* b) {
    return std::less<const Collider2D*>()(a, b) ? Pair{a, b} : Pair{b, a};
}

bool ContactRecorder::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    int a = RecordOf(fixtureA)->layer, b = RecordOf(fixtureB)->layer;
    // Only the row of A's layer is read, so the matrix must be symmetric: layers 2 and 5 test bit
    // 5 of row 2.
    return ((m_collides[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
}

void ContactRecorder::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const ColliderRecord* ra = RecordOf(fa);
    const ColliderRecord* rb = RecordOf(fb);
    Pair key = Key(ra->collider, rb->collider);
    // The count rises before the resumable check, so that a resumed pair is still found by its
    // later EndContact.
    if (m_touching[key]++ > 0) return;  // another fixture of the pair touches already
    if (m_resumable.erase(key) > 0) return;

    ContactEvent& e = m_events.emplace_back();
    e.a = ra->collider;
    e.b = rb->collider;
    e.bodyA = ra->host ? ra->host->rigidbody : nullptr;
    e.bodyB = rb->host ? rb->host->rigidbody : nullptr;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    if (e.trigger) return;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    e.pointCount = contact->GetManifold()->pointCount;
    e.normal = world.normal;
    b2Vec2 at(0, 0);
    for (int i = 0; i < e.pointCount; ++i) {
        e.points[i] = world.points[i];
        e.separations[i] = world.separations[i];
        at += world.points[i];
    }
    // Points at x = 1 and x = 3 give their middle, x = 2; the test avoids dividing by zero.
    if (e.pointCount > 0) at *= 1.0f / static_cast<float>(e.pointCount);
    e.velocityA = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
    e.velocityB = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
}

void ContactRecorder::EndContact(b2Contact* contact) {
    Pair key =
        Key(RecordOf(contact->GetFixtureA())->collider, RecordOf(contact->GetFixtureB())->collider);
    auto it = m_touching.find(key);
    if (it == m_touching.end() || --it->second > 0) return;
    m_touching.erase(it);
    if (m_rebuilding) m_resumable.insert(key);
}

}  // namespace lh::physics
