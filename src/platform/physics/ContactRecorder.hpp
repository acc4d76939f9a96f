#pragma once
// Internal: Box2D's contact listener and filter. Begin events are buffered during the step and
// delivered after it by the world; touching pairs are counted per pair of colliders, so a
// collider made of several fixtures (a capsule, a chain) begins a contact once.

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lh {
class Collider2D;
class Rigidbody2D;
}  // namespace lh

namespace lh::physics {

/// One contact that began in a step, as Box2D saw it (A and B in its fixture order).
struct ContactEvent {
    Collider2D* a = nullptr;       ///< the collider of Box2D's fixture A
    Collider2D* b = nullptr;       ///< the collider of fixture B
    Rigidbody2D* bodyA = nullptr;  ///< what each collider moved with as the contact began
    Rigidbody2D* bodyB = nullptr;
    bool trigger = false;           ///< either side is a sensor
    int pointCount = 0;             ///< manifold points of a solid contact
    b2Vec2 points[2];               ///< world points
    float separations[2] = {0, 0};  ///< negative while overlapping
    b2Vec2 normal{0, 0};            ///< from A toward B
    b2Vec2 velocityA{0, 0};         ///< of each body at the contact
    b2Vec2 velocityB{0, 0};
};

/// Listener and filter of one b2World.
class ContactRecorder final : public b2ContactListener, public b2ContactFilter {
public:
    /// `collides[i]` has bit j set when layers i and j meet.
    explicit ContactRecorder(const std::array<std::uint32_t, 32>& collides)
        : m_collides(collides) {}

    /// The collision matrix of the two fixtures' layers.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    /// Counts the pair; its first touching fixture contact becomes an event.
    void BeginContact(b2Contact* contact) override;
    /// Uncounts the pair (kept for one step while rebuilding).
    void EndContact(b2Contact* contact) override;

    /// While on, fixtures are being destroyed only to be made again (a new size or body): a
    /// pair they stop touching that touches again in the next step begins no new contact.
    void SetRebuilding(bool on) { m_rebuilding = on; }
    /// After each step: pairs kept across a rebuild that did not touch again have separated.
    void StepDone() { m_resumable.clear(); }
    /// Events of the current step, in the order Box2D reported them.
    std::vector<ContactEvent>& Events() { return m_events; }

private:
    struct Pair {
        const Collider2D* lo;
        const Collider2D* hi;
        bool operator==(const Pair&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const Pair& p) const noexcept;
    };
    static Pair Key(const Collider2D* a, const Collider2D* b);

    const std::array<std::uint32_t, 32>& m_collides;
    std::unordered_map<Pair, int, PairHash> m_touching;  // fixture contacts touching per pair
    std::unordered_set<Pair, PairHash> m_resumable;
    std::vector<ContactEvent> m_events;
    bool m_rebuilding = false;
};

}  // namespace lh::physics
