#pragma once
// Internal: what the world keeps about each body and collider it simulates.

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/ShapeBuilder.hpp"

namespace lh {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace lh

namespace lh::physics {

struct ColliderRecord;

/// A Box2D body and the transform that drives it. Owned by its Rigidbody2D, by a static
/// collider that moved (one body of its own), or by the world (the shared static body).
struct BodyRecord {
    b2Body* body = nullptr;                  ///< null while out of the simulation
    Rigidbody2D* rigidbody = nullptr;        ///< null for a static body of the world's own making
    GameObject* object = nullptr;            ///< null for the shared static body at the origin
    std::vector<ColliderRecord*> colliders;  ///< those whose fixtures are on it
    Affine2 frame;               ///< scale part of the object's placement (rotation removed)
    std::uint64_t chainKey = 0;  ///< transform versions of the object and its ancestors
    b2Vec2 position{0, 0};       ///< pose last given to or read from the body
    float angle = 0;             ///< radians
    std::size_t slot = 0;        ///< index in WorldImpl's body list
    bool fresh = false;          ///< made since the last step
};

/// The fixtures of one collider on its current body. Owned by the collider.
struct ColliderRecord {
    Collider2D* collider = nullptr;       ///< the owner
    BodyRecord* host = nullptr;           ///< null while out of the simulation
    std::vector<b2Fixture*> fixtures;     ///< on host's body; several for a capsule or cut polygon
    std::vector<ShapeSpec> shapes;        ///< what the fixtures were built from
    std::unique_ptr<BodyRecord> ownBody;  ///< a static collider that moved after simulating
    std::uint64_t chainKey = 0;  ///< transform versions from the collider's object up to its body's
    int layer = 0;               ///< the layer the fixtures were filtered with
    std::size_t slot = 0;        ///< index in WorldImpl's collider list
    std::size_t watchSlot = 0;   ///< index among the watched records of its transform
    bool watched = false;        ///< its transform's moves are logged (not on its body's object)
    bool fresh = false;          ///< hosted since the last step
    bool reported = false;       ///< its shape problem is in the log already
};

/// The record behind a fixture.
inline ColliderRecord* RecordOf(const b2Fixture* fixture) {
    // Box2D 2.4 offers the user data only through a non-const accessor.
    return reinterpret_cast<ColliderRecord*>(
        const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

}  // namespace lh::physics
