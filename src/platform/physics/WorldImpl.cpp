/*
 * Mirrors the scene's colliders and rigidbodies into a Box2D world and carries the results back. A
 * collider's fixtures hang on its nearest Rigidbody2D's body, on one shared static body, or, once
 * it moves without a Rigidbody2D, on a static body of its own. Step pulls changed transforms in,
 * simulates, writes moved bodies back to their transforms, then hands contact events to
 * behaviours. Hash keys of the parent chain tell cheaply what has changed. Fresh flags mark what
 * was added since the last step, so an overlap query can bring just that up to date.
 */
#include "platform/physics/WorldImpl.hpp"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh::physics {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr float kDefaultGravityY = -9.81f;  // world units per second squared

// Changes whenever the transform of `object` or of an ancestor below `stop` changes, or the
// chain of parents itself does: versions only grow, and the objects' addresses are mixed in.
std::uint64_t ChainKey(const GameObject* object, const GameObject* stop) {
    // The constants are the 64-bit FNV-1a offset basis and prime, applied to whole words instead
    // of bytes. Multiplying after each xor makes the order of the chain count, so swapping two
    // parents changes the key. The object `stop` is left out: when a body's object moves, the keys
    // of the colliders riding on it stay the same.
    std::uint64_t key = 0xcbf29ce484222325ull;
    for (const GameObject* o = object; o && o != stop; o = o->parent()) {
        key = (key ^ reinterpret_cast<std::uintptr_t>(o)) * 0x100000001b3ull;
        key = (key ^ o->transform().Version()) * 0x100000001b3ull;
    }
    return key;
}

// A world placement split into what a Box2D body can hold, position and angle, and what it can't,
// the scale, which has to go into the shapes instead.
struct Pose {
    b2Vec2 position;
    float angle;    // radians
    Affine2 frame;  // the placement's linear part with the rotation taken out: the scale
};

// Turning the linear part back by the angle leaves only scale and mirroring. An object scaled by 2
// along x and turned 90 degrees has the linear part (0 -1; 2 0); turned back by 90 degrees it is
// (2 0; 0 1). Moving or turning the object thus leaves `frame` equal within noise.
Pose PoseOf(const GameObject& object) {
    const Transform& t = object.transform();
    Affine2 m = Affine2::FromAffine(t.LocalToWorld());
    float angle = t.EulerAngles().z * mathf::kDegToRad;
    Affine2 linear = m;
    linear.tx = linear.ty = 0;
    return {b2Vec2(m.tx, m.ty), angle, Affine2::Rotation(-angle) * linear};
}

// Maps the collider object's local units to the coordinates of a body that sits at the
// current pose of `bodyObject` (null: the shared static body at the origin).
Affine2 ToBody(const GameObject* bodyObject, const GameObject& colliderObject) {
    // The product applies from right to left: local to world, shift the body to the origin, then
    // undo its rotation. With the body at (10, 0) turned 90 degrees, the world point (10, 2)
    // becomes (0, 2) and then (2, 0). The body's scale is not undone, since a Box2D body has none
    // and the shapes must carry it.
    Affine2 m = Affine2::FromAffine(colliderObject.transform().LocalToWorld());
    if (!bodyObject) return m;
    const Transform& t = bodyObject->transform();
    Vector3 p = t.Position();
    float angle = t.EulerAngles().z * mathf::kDegToRad;
    return Affine2::Rotation(-angle) * Affine2::Translation(-p.x, -p.y) * m;
}

// Wakes the bodies in contact with `body` (or only with its fixture `only`): Box2D does not
// when a body is teleported, and a sleeping body would hang in the air.
void WakeTouching(b2Body* body, const b2Fixture* only) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        if (only && e->contact->GetFixtureA() != only && e->contact->GetFixtureB() != only)
            continue;
        e->other->SetAwake(true);
    }
}

// Null means the contact does not involve `mine`. Callers walk the contact list of a whole body,
// which may carry the fixtures of many colliders, so null is an ordinary answer there and they
// have to check for it.
const b2Fixture* OtherFixture(const b2Contact* contact, const b2Fixture* mine) {
    if (contact->GetFixtureA() == mine) return contact->GetFixtureB();
    if (contact->GetFixtureB() == mine) return contact->GetFixtureA();
    return nullptr;
}

Vector2 ToVector(b2Vec2 v) { return {v.x, v.y}; }

// Constant-time removal that gives up the list's order: removing A from [A, B, C] leaves [C, B]
// with C's slot now 0. `item.slot` must be its true index in this very list. Removing the last
// element works too, as it overwrites itself before the pop.
template <class T>
void SwapRemove(std::vector<T*>& list, T& item) {
    T* last = list.back();
    list[item.slot] = last;
    last->slot = item.slot;
    list.pop_back();
}

}  // namespace

WorldImpl::WorldImpl() : m_recorder(m_collides), m_world(b2Vec2(0.0f, kDefaultGravityY)) {
    m_world.SetContactListener(&m_recorder);
    m_world.SetContactFilter(&m_recorder);
    // The shared body is not put into m_bodies, so the loops that sync bodies and write them back
    // pass it by. It stays at the origin, which is why ToBody can use plain world coordinates for
    // its colliders.
    b2BodyDef def;  // static at the origin
    m_shared.body = m_world.CreateBody(&def);
}

WorldImpl::~WorldImpl() {
    // Box2D frees bodies and fixtures with the world: nothing may point into it afterwards.
    for (BodyRecord* b : m_bodies) {
        b->body = nullptr;
        b->colliders.clear();
    }
    // Watched transforms hold a pointer to m_moved, which goes away with this object, so they have
    // to let go of it here.
    for (auto& [transform, records] : m_watched)
        transform->SetMoveLog(nullptr, Transform::MoveReader::Physics);
    for (ColliderRecord* c : m_colliders) {
        c->host = nullptr;
        c->fixtures.clear();
        c->shapes.clear();
        // Frees a record that m_bodies may still point to, so the loop over m_bodies has to run
        // before this one.
        c->ownBody.reset();
    }
}

// --- membership ---------------------------------------------------------------------------------

BodyRecord* WorldImpl::WantedHost(Collider2D& collider) {
    // A null result means the collider should have no fixtures at all for now.
    if (collider.m_detached || !collider.Enabled() || !collider.gameObject().activeInHierarchy())
        return nullptr;
    // A Rigidbody2D without a live body yields null, not the static body: its colliders wait
    // outside the simulation until EnableBody refreshes them, instead of turning into static
    // obstacles in the meantime.
    if (Rigidbody2D* rb = NearestRigidbody(collider.gameObject()))
        return rb->m_record && rb->m_record->body ? rb->m_record.get() : nullptr;
    // A collider that was promoted to its own static body stays there. Without this check the next
    // refresh would send it back to the shared body.
    ColliderRecord* r = collider.m_record.get();
    if (r && r->ownBody && r->host == r->ownBody.get()) return r->host;
    return &m_shared;
}

// The search starts at the object itself and goes up to the root. The counted set of objects is
// looked at first, so the component lookup runs only for objects known to have a Rigidbody2D; if
// that lookup finds none, the search carries on with the parent.
Rigidbody2D* WorldImpl::NearestRigidbody(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent())
        if (m_rigidbodyObjects.contains(o))
            if (Rigidbody2D* rb = o->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

void WorldImpl::CountRigidbody(const GameObject& object, int change) {
    // A new entry starts at 0, so the first +1 makes it 1. Entries that fall to 0 are erased,
    // because NearestRigidbody asks only whether the key is present, not what its count is.
    auto [it, fresh] = m_rigidbodyObjects.try_emplace(&object, 0);
    it->second += change;
    if (it->second <= 0) m_rigidbodyObjects.erase(it);
}

// Brings one collider in line with what WantedHost asks for, and does nothing if it is there
// already, so it can be called after any change that might matter. A record is made only once the
// collider first gets a host.
void WorldImpl::RefreshCollider(Collider2D& collider) {
    BodyRecord* want = WantedHost(collider);
    if (!collider.m_record) {
        if (!want) return;
        collider.m_record = std::make_unique<ColliderRecord>();
        collider.m_record->collider = &collider;
    }
    ColliderRecord& r = *collider.m_record;
    if (r.host == want) return;
    // Unhost may free the collider's own body record. `want` can't be that record: WantedHost
    // returns it only when it is the current host, and that case has returned above.
    Unhost(r, false);
    if (want) Host(r, *want);
}

void WorldImpl::ForgetCollider(Collider2D& collider) {
    if (collider.m_record) Unhost(*collider.m_record, false);
}

// Expects a record without a host. `r.host` must be set before Describe and CreateFixtures, which
// both read it, and the slot is taken before the push so that it equals the new index.
void WorldImpl::Host(ColliderRecord& r, BodyRecord& body) {
    if (!body.rigidbody) m_staticFloorKnown = false;
    GameObject& object = r.collider->gameObject();
    r.host = &body;
    r.layer = object.layer();
    // A collider on the body's own object has no transforms in between: it moves with the body,
    // needs no key and is not watched. Others keep a key of the chain from their object up to, but
    // not including, the body's object.
    r.chainKey = body.object == &object ? 0 : ChainKey(&object, body.object);
    if (body.object != &object) Watch(r);
    body.colliders.push_back(&r);
    r.slot = m_colliders.size();
    m_colliders.push_back(&r);
    r.fresh = true;
    m_anyFresh = true;
    r.shapes = Describe(r);
    CreateFixtures(r);
    // Box2D works out a mass from density as fixtures are added, so the Rigidbody2D's own mass has
    // to be put back afterwards.
    if (body.rigidbody) {
        ApplyMass(body);
        body.body->SetAwake(true);
    }
}

// Undoes Host and does nothing without a host. It erases `r` from the body's collider list, so a
// caller that unhosts while looping over that list must loop over a copy.
void WorldImpl::Unhost(ColliderRecord& r, bool rebuilding) {
    BodyRecord* body = r.host;
    if (!body) return;
    if (!body->rigidbody) m_staticFloorKnown = false;
    DestroyFixtures(r, rebuilding);
    r.shapes.clear();
    if (r.watched) Unwatch(r);
    std::erase(body->colliders, &r);
    SwapRemove(m_colliders, r);
    r.host = nullptr;
    r.fresh = false;
    // A body made by Promote carries only this collider and goes with it. The order matters:
    // RemoveBody writes to the record's slot and DestroyBody needs its body pointer, so the record
    // is freed last.
    if (body == r.ownBody.get()) {
        RemoveBody(*body);
        m_world.DestroyBody(body->body);
        r.ownBody.reset();
    } else if (body->rigidbody) {
        ApplyMass(*body);
    }
}

// Reads `r.host`, so the collider must be hosted. A problem is logged once and then kept quiet
// until a description without problems clears the flag; otherwise a collider that is rescaled
// every frame would log every frame.
std::vector<ShapeSpec> WorldImpl::Describe(ColliderRecord& r) {
    Collider2D& c = *r.collider;
    ShapeBuilder builder(ToBody(r.host->object, c.gameObject()));
    c.Describe(builder);
    if (builder.Problem().empty()) {
        r.reported = false;
    } else if (!r.reported) {
        r.reported = true;
        Log::Warning("object \"" + c.gameObject().Path() + "\": " + c.TypeName() +
                     " left (in part) out of physics: " + builder.Problem());
    }
    return std::move(builder.Shapes());
}

void WorldImpl::CreateFixtures(ColliderRecord& r) {
    const Collider2D& c = *r.collider;
    b2Body* body = r.host->body;
    b2FixtureDef def;
    def.friction = c.m_material.friction;
    def.restitution = c.m_material.bounciness;
    def.isSensor = c.m_isTrigger;
    // Density only spreads the Rigidbody2D's mass over solid shapes; triggers weigh nothing.
    def.density = r.host->rigidbody && !c.m_isTrigger ? 1.0f : 0.0f;
    // The way back from a fixture to its collider: contact and query code gets the record from
    // this pointer, so the record must not move or be freed while its fixtures exist.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    for (const ShapeSpec& s : r.shapes) {
        const auto n = static_cast<int32>(s.points.size());
        // The shapes can live on the stack because CreateFixture copies the one it is given.
        // Everything about a shape, its radius included, must therefore be set before that call.
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        b2ChainShape chain;
        switch (s.kind) {
            case ShapeSpec::Kind::Circle:
                circle.m_p = s.points[0];
                circle.m_radius = s.radius;
                def.shape = &circle;
                break;
            case ShapeSpec::Kind::Box:
                polygon.SetAsBox(s.points[1].x, s.points[1].y, s.points[0], s.angle);
                // Replaces the small skin Box2D gives polygons by default with the rounding asked
                // for by the collider.
                polygon.m_radius = s.radius;
                def.shape = &polygon;
                break;
            case ShapeSpec::Kind::Polygon:
                polygon.Set(s.points.data(), n);
                polygon.m_radius = s.radius;
                def.shape = &polygon;
                break;
            case ShapeSpec::Kind::Edge:
                edge.SetTwoSided(s.points[0], s.points[1]);
                def.shape = &edge;
                break;
            case ShapeSpec::Kind::Chain:
                if (s.loop) {
                    chain.CreateLoop(s.points.data(), n);
                } else {
                    // Ghost vertices straight on from the ends: no bump where the chain stops.
                    b2Vec2 before = 2.0f * s.points[0] - s.points[1];
                    // A chain that ends (2, 0), (3, 0) gets the ghost vertex (4, 0), in line with
                    // its last segment. Both formulas need at least two points.
                    b2Vec2 after = 2.0f * s.points[n - 1] - s.points[n - 2];
                    chain.CreateChain(s.points.data(), n, before, after);
                }
                def.shape = &chain;
                break;
        }
        r.fixtures.push_back(body->CreateFixture(&def));
    }
}

void WorldImpl::DestroyFixtures(ColliderRecord& r, bool rebuilding) {
    if (r.fixtures.empty()) return;
    b2Body* body = r.host->body;
    // Neighbours are found through the contacts, and destroying a fixture destroys its contacts,
    // so the waking has to come first.
    if (rebuilding)  // the new fixtures must meet sleeping neighbours in the next step
        for (b2Fixture* f : r.fixtures) WakeTouching(body, f);
    // Box2D reports the end of touching contacts from within DestroyFixture. The flag is raised
    // just around these calls, so the recorder can tell a fixture being replaced from one that is
    // going away.
    m_recorder.SetRebuilding(rebuilding);
    for (b2Fixture* f : r.fixtures) body->DestroyFixture(f);
    m_recorder.SetRebuilding(false);
    r.fixtures.clear();
}

void WorldImpl::Rebuild(ColliderRecord& r, bool rebuilding) {
    if (!r.host) return;
    std::vector<ShapeSpec> shapes = Describe(r);
    // Leaving the fixtures in place also keeps their contacts; remaking them would drop the
    // contacts and have Box2D find them anew.
    if (ApproxEqual(shapes, r.shapes)) return;
    if (!r.host->rigidbody) m_staticFloorKnown = false;
    DestroyFixtures(r, rebuilding);
    r.shapes = std::move(shapes);
    CreateFixtures(r);
    if (r.host->rigidbody) {
        ApplyMass(*r.host);
        r.host->body->SetAwake(true);
    }
}

void WorldImpl::LayerChanged(Collider2D& collider) {
    ColliderRecord* r = collider.m_record.get();
    if (!r || !r->host) return;
    // Box2D asks the filter again in the next step, as it would have after a sync.
    r->layer = collider.gameObject().layer();
    for (b2Fixture* f : r->fixtures) f->Refilter();
}

void WorldImpl::ShapeChanged(Collider2D& collider) {
    if (collider.m_record) Rebuild(*collider.m_record, true);
}

void WorldImpl::TriggerChanged(Collider2D& collider) {
    ColliderRecord* r = collider.m_record.get();
    if (!r || !r->host) return;
    // The shapes don't depend on the trigger flag, so the stored ones are used again. The fixtures
    // are remade because the density changes along with the flag: a solid that becomes a trigger
    // goes from 1 to 0 and no longer counts in the spread of mass, hence the ApplyMass below.
    DestroyFixtures(*r, false);
    CreateFixtures(*r);
    if (r->host->rigidbody) ApplyMass(*r->host);
}

void WorldImpl::MaterialChanged(Collider2D& collider) {
    ColliderRecord* r = collider.m_record.get();
    if (!r || !r->host) return;
    for (b2Fixture* f : r->fixtures) {
        f->SetFriction(collider.m_material.friction);
        f->SetRestitution(collider.m_material.bounciness);
    }
    // Contacts mix the two materials when they are made; existing ones mix again.
    for (b2ContactEdge* e = r->host->body->GetContactList(); e; e = e->next)
        if (RecordOf(e->contact->GetFixtureA()) == r || RecordOf(e->contact->GetFixtureB()) == r) {
            e->contact->ResetFriction();
            e->contact->ResetRestitution();
        }
}

void WorldImpl::Promote(ColliderRecord& r) {
    // A static collider that moves gets a body of its own, which then moves by SetTransform
    // and keeps its contacts, instead of rebuilding fixtures on the shared body every frame.
    GameObject& object = r.collider->gameObject();
    auto own = std::make_unique<BodyRecord>();
    own->object = &object;
    Pose pose = PoseOf(object);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = pose.position;
    def.angle = pose.angle;
    own->body = m_world.CreateBody(&def);
    own->position = pose.position;
    own->angle = pose.angle;
    own->frame = pose.frame;
    // The key now runs up to the root. As the body's object is the collider's own, Host won't
    // watch the collider any more; from here on SyncBody follows it through this key.
    own->chainKey = ChainKey(&object, nullptr);
    // The collider must leave the shared body before it joins the new one, and `ownBody` must be
    // set before Host, since WantedHost recognises a promoted collider by its host being its
    // `ownBody`.
    Unhost(r, true);
    r.ownBody = std::move(own);
    AddBody(*r.ownBody);
    Host(r, *r.ownBody);
}

void WorldImpl::AddBody(BodyRecord& body) {
    body.slot = m_bodies.size();
    m_bodies.push_back(&body);
}

void WorldImpl::RemoveBody(BodyRecord& body) { SwapRemove(m_bodies, body); }

void WorldImpl::EnableBody(Rigidbody2D& rb) {
    if (!rb.m_record) rb.m_record = std::make_unique<BodyRecord>();
    BodyRecord& br = *rb.m_record;
    if (br.body) return;
    // Written as a negation so that NaN, which fails every comparison, is caught as well as zero
    // and negative values.
    if (!(rb.m_mass > 0) || !std::isfinite(rb.m_mass)) {
        Log::Error("object \"" + rb.gameObject().Path() + "\": Rigidbody2D mass " +
                   std::to_string(rb.m_mass) + " is not a finite number above 0; using 1");
        rb.m_mass = 1.0f;
    }
    br.rigidbody = &rb;
    br.object = &rb.gameObject();
    Pose pose = PoseOf(*br.object);
    b2BodyDef def;
    def.type = ToBox2D(rb.m_bodyType);
    def.position = pose.position;
    def.angle = pose.angle;
    // Velocities come from the component, where DisableBody stored them, so disabling and enabling
    // a body again keeps its motion. Angular speed is in degrees there and in radians in Box2D: 90
    // becomes about 1.57.
    def.linearVelocity.Set(rb.m_velocity.x, rb.m_velocity.y);
    def.angularVelocity = rb.m_angularVelocity * mathf::kDegToRad;
    def.linearDamping = rb.m_drag;
    def.angularDamping = rb.m_angularDrag;
    def.gravityScale = rb.m_gravityScale;
    def.fixedRotation = rb.m_freezeRotation;
    br.body = m_world.CreateBody(&def);
    br.position = pose.position;
    br.angle = pose.angle;
    br.frame = pose.frame;
    br.chainKey = ChainKey(br.object, nullptr);
    br.fresh = true;
    m_anyFresh = true;
    AddBody(br);
    ApplyMass(br);
    // Colliders below that were static, on an outer body, or waiting for this one move here.
    for (Collider2D* c : br.object->GetComponentsInChildren<Collider2D>()) RefreshCollider(*c);
}

void WorldImpl::DisableBody(Rigidbody2D& rb) {
    BodyRecord* br = rb.m_record.get();
    if (!br || !br->body) return;
    b2Vec2 v = br->body->GetLinearVelocity();
    rb.m_velocity = {v.x, v.y};
    rb.m_angularVelocity = br->body->GetAngularVelocity() * kRadToDeg;
    // A copy, because each Unhost erases its collider from the body's own list. It also serves
    // below, when that list is already empty.
    std::vector<ColliderRecord*> riders = br->colliders;
    for (ColliderRecord* c : riders) Unhost(*c, false);
    RemoveBody(*br);
    m_world.DestroyBody(br->body);
    // Must be null before the colliders are refreshed: WantedHost then makes them wait if the
    // Rigidbody2D is still on the object, instead of handing them a destroyed body.
    br->body = nullptr;
    br->fresh = false;
    // A removed Rigidbody2D leaves its colliders static (or on an outer body).
    for (ColliderRecord* c : riders) RefreshCollider(*c->collider);
}

// Spreads the Rigidbody2D's mass over the solid shapes by area, as they all have density 1. With
// an area of 1 centred at (0, 0) and 3 at (4, 0), total is 4 and moment (12, 0), so the centre is
// (3, 0); a mass of 8 doubles the summed inertia. Box2D gives and takes inertia about the body's
// origin, so the sums need no shift to the centre.
void WorldImpl::ApplyMass(BodyRecord& br) {
    b2Body* body = br.body;
    if (!body || body->GetType() != b2_dynamicBody || !br.rigidbody) return;
    float total = 0, inertia = 0;
    b2Vec2 moment(0, 0);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() <= 0) continue;
        b2MassData m;
        f->GetMassData(&m);
        total += m.mass;
        moment += m.mass * m.center;
        inertia += m.I;
    }
    b2MassData data;
    data.mass = br.rigidbody->m_mass;
    if (total > 0) {
        data.center = (1.0f / total) * moment;
        data.I = inertia * (data.mass / total);
    } else {  // only triggers, edges or chains: a point mass that does not turn
        data.center.SetZero();
        data.I = 0;
    }
    body->SetMassData(&data);
}

b2BodyType WorldImpl::ToBox2D(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

void WorldImpl::MoveBody(BodyRecord& br, b2Vec2 position, float angle) {
    br.body->SetTransform(position, angle);
    // Remembering the pose just set keeps WriteBack from taking this move for a result of the
    // simulation and writing it to the transform again.
    br.position = position;
    br.angle = angle;
    if (br.body->GetType() == b2_dynamicBody)
        br.body->SetAwake(true);
    else
        WakeTouching(br.body, nullptr);
}

// --- the step -----------------------------------------------------------------------------------

void WorldImpl::SyncBody(BodyRecord& br) {
    // An unchanged key means that neither the object nor an ancestor has moved, so a resting body
    // costs only the walk up its parents.
    std::uint64_t key = ChainKey(br.object, nullptr);
    if (key == br.chainKey) return;
    br.chainKey = key;
    Pose pose = PoseOf(*br.object);
    if (!pose.frame.ApproxEqual(br.frame)) {  // scaled or mirrored: shapes may change
        br.frame = pose.frame;
        std::vector<ColliderRecord*> riders = br.colliders;
        for (ColliderRecord* c : riders) Rebuild(*c, true);
    }
    if (pose.position != br.position || pose.angle != br.angle)
        MoveBody(br, pose.position, pose.angle);
}

void WorldImpl::Watch(ColliderRecord& r) {
    Transform& t = r.collider->transform();
    std::vector<ColliderRecord*>& records = m_watched[&t];
    // Colliders on the same object share one entry, and the transform is told to log its moves
    // only when the first of them arrives.
    if (records.empty()) t.SetMoveLog(&m_moved, Transform::MoveReader::Physics);
    r.watchSlot = records.size();
    r.watched = true;
    records.push_back(&r);
}

void WorldImpl::Unwatch(ColliderRecord& r) {
    Transform& t = r.collider->transform();
    auto it = m_watched.find(&t);
    r.watched = false;
    if (it == m_watched.end()) return;
    std::vector<ColliderRecord*>& records = it->second;
    ColliderRecord* last = records.back();
    records[r.watchSlot] = last;
    last->watchSlot = r.watchSlot;
    records.pop_back();
    if (!records.empty()) return;
    t.SetMoveLog(nullptr, Transform::MoveReader::Physics);
    // The log may still name this transform, which may be destroyed once nothing here watches it,
    // so its pending entries go too.
    std::erase(m_moved, &t);
    m_watched.erase(it);
}

// With `freshOnly`, just the colliders added since the last step are checked and the move log is
// left for the next full sync. That sync finds their keys already up to date and skips them unless
// they have moved again.
void WorldImpl::SyncColliders(bool freshOnly) {
    m_scratch.clear();
    if (freshOnly) {
        for (ColliderRecord* r : m_colliders) {
            if (!r->fresh || !r->watched) continue;
            if (ChainKey(&r->collider->gameObject(), r->host->object) != r->chainKey)
                m_scratch.push_back(r);
        }
    } else {
        m_movedScratch.clear();
        // Taking the whole log at once leaves m_moved empty for new entries, and swapping the two
        // vectors lets both keep their storage.
        m_movedScratch.swap(m_moved);
        for (Transform* t : m_movedScratch) {
            auto it = m_watched.find(t);
            if (it == m_watched.end()) continue;
            t->TakenFromMoveLog(Transform::MoveReader::Physics);
            for (ColliderRecord* r : it->second)
                if (ChainKey(&r->collider->gameObject(), r->host->object) != r->chainKey)
                    m_scratch.push_back(r);
        }
        // In the order of the collider list, as a scan of every collider found them: fixtures
        // and bodies are remade in the same order, and Box2D's results follow that order.
        std::sort(m_scratch.begin(), m_scratch.end(),
                  [](const ColliderRecord* a, const ColliderRecord* b) {
                      return a->slot < b->slot;
                  });
        // A transform may be logged twice when a descendant's take cleared its mark first.
        m_scratch.erase(std::unique(m_scratch.begin(), m_scratch.end()), m_scratch.end());
    }
    std::vector<ColliderRecord*> changed;
    changed.swap(m_scratch);
    for (ColliderRecord* r : changed) {
        Collider2D& c = *r->collider;
        if (WantedHost(c) != r->host) {  // moved under another body, or out from one
            RefreshCollider(c);
            continue;
        }
        r->chainKey = ChainKey(&c.gameObject(), r->host->object);
        // A static collider moved before its first step is only rebuilt in place, so positioning a
        // newly made object doesn't cost it a body of its own. One that moves after a step is
        // promoted.
        if (r->host == &m_shared && !r->fresh)
            Promote(*r);
        else
            Rebuild(*r, true);
    }
    changed.swap(m_scratch);
}

// Bodies go first, because ToBody describes shapes relative to the current pose of the body's
// object and the Box2D body has to sit at that same pose.
void WorldImpl::SyncTransforms() {
    for (std::size_t i = 0; i < m_bodies.size(); ++i) SyncBody(*m_bodies[i]);
    SyncColliders(false);
}

// Lets a query between steps see new bodies and colliders where they are now. Older ones stay as
// the last step left them. The flags stay up until the next step, so something new that moves
// again is picked up by the next query too.
void WorldImpl::SyncFresh() {
    if (!m_anyFresh) return;
    for (std::size_t i = 0; i < m_bodies.size(); ++i)
        if (m_bodies[i]->fresh) SyncBody(*m_bodies[i]);
    SyncColliders(true);
}

void WorldImpl::ClearFresh() {
    if (!m_anyFresh) return;
    for (BodyRecord* b : m_bodies) b->fresh = false;
    for (ColliderRecord* c : m_colliders) c->fresh = false;
    m_anyFresh = false;
}

// The order matters. The sync still needs the fresh flags to decide on promotion, so they are
// cleared after it. Events are delivered last, when transforms already show the result and Box2D
// is no longer locked, so handlers may add and remove bodies.
void WorldImpl::Step(float seconds) {
    SyncTransforms();
    ClearFresh();
    m_world.Step(seconds, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    ++m_steps;
    m_recorder.StepDone();
    WriteBack();
    Deliver();
}

void WorldImpl::WriteBack() {
    for (BodyRecord* br : m_bodies) {
        if (!br->rigidbody) continue;  // the world's own static bodies never move by themselves
        const b2Body* body = br->body;
        if (body->GetType() == b2_staticBody) continue;
        b2Vec2 p = body->GetPosition();
        float a = body->GetAngle();
        // Compared exactly with the last known pose: a sleeping body has the very same values and
        // leaves its transform untouched.
        bool moved = p != br->position, turned = a != br->angle;
        if (!moved && !turned) continue;
        Transform& t = br->object->transform();
        if (moved) t.SetPosition({p.x, p.y, t.Position().z});
        if (turned) {
            Vector3 e = t.EulerAngles();
            t.SetEulerAngles({e.x, e.y, a * kRadToDeg});
        }
        br->position = p;
        br->angle = a;
        // The writes above changed the transform's version. Taking the new key here keeps the next
        // SyncBody from treating them as a move made by game code.
        br->chainKey = ChainKey(br->object, nullptr);
    }
}

void WorldImpl::Deliver() {
    std::vector<ContactEvent>& events = m_recorder.Events();
    if (events.empty()) return;
    // Weak references first: a handler may remove what a later event names.
    std::vector<Delivery> batch;
    batch.reserve(events.size());
    for (const ContactEvent& e : events)
        batch.push_back({e, Ref<Collider2D>(e.a), Ref<Collider2D>(e.b), Ref<Rigidbody2D>(e.bodyA),
                         Ref<Rigidbody2D>(e.bodyB)});
    // Emptied before any handler runs, so events that handlers give rise to are kept for a later
    // delivery and don't disturb this one.
    events.clear();
    for (const Delivery& d : batch) {
        DeliverSide(d, true);
        DeliverSide(d, false);
    }
}

// Tells one side of a contact about the other. The receivers are the collider's object and then,
// if it is a different one, the object of the Rigidbody2D.
void WorldImpl::DeliverSide(const Delivery& d, bool sideA) {
    const Ref<Collider2D>& oursRef = sideA ? d.a : d.b;
    const Ref<Collider2D>& otherRef = sideA ? d.b : d.a;
    Collider2D* ours = oursRef.Get();
    Collider2D* other = otherRef.Get();
    // A collider that left the simulation in an earlier handler of this batch reports no more.
    if (!ours || !other || !ours->IsSimulated() || !other->IsSimulated()) return;
    Rigidbody2D* ourBody = (sideA ? d.bodyA : d.bodyB).Get();
    // Weak: a handler on the collider's object may remove the body's object.
    Ref<GameObject> receivers[2] = {&ours->gameObject(), nullptr};
    if (ourBody && &ourBody->gameObject() != &ours->gameObject())
        receivers[1] = &ourBody->gameObject();

    Collision2D collision;
    const ContactEvent& e = d.event;
    if (!e.trigger) {
        collision.collider = other;
        collision.gameObject = &other->gameObject();
        collision.rigidbody = (sideA ? d.bodyB : d.bodyA).Get();
        collision.otherCollider = ours;
        collision.otherRigidbody = ourBody;
        // The other side's velocity minus ours. If A moves at (3, 0) and B rests, side A is told
        // (-3, 0) and side B (3, 0).
        b2Vec2 relative = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        collision.relativeVelocity = ToVector(relative);
        b2Vec2 normal = sideA ? -e.normal : e.normal;  // from the other collider toward ours
        collision.contactCount = e.pointCount;
        for (int i = 0; i < e.pointCount; ++i)
            collision.contacts[static_cast<std::size_t>(i)] = {ToVector(e.points[i]),
                                                               ToVector(normal), e.separations[i]};
    }
    // Only behaviours that handle this kind of contact: the others' handlers do nothing, and a
    // tile layer's object holds many colliders that are no behaviours at all.
    const unsigned hook = e.trigger ? Behaviour::kHookTrigger : Behaviour::kHookCollision;
    for (const Ref<GameObject>& receiver : receivers) {
        GameObject* object = receiver.Get();
        if (!object) continue;
        // The behaviours are gathered as weak references before any is called, because a handler
        // may add or remove components and so upset a loop over the object's list.
        std::vector<Ref<Behaviour>> live;
        for (const auto& component : object->components()) {
            if (!component->IsBehaviour()) continue;
            auto* b = static_cast<Behaviour*>(component.get());
            if (b->IsLive() && (b->HookMask() & hook)) live.emplace_back(b);
        }
        if (live.empty()) continue;
        for (const Ref<Behaviour>& ref : live) {
            Behaviour* b = ref.Get();
            other = otherRef.Get();
            // Either collider being gone ends the delivery for all remaining receivers, while a
            // behaviour that is gone or no longer live is merely skipped.
            if (!other || !oursRef) return;
            if (!b || !b->IsLive()) continue;
            if (e.trigger)
                b->OnTriggerEnter2D(*other);
            else
                b->OnCollisionEnter2D(collision);
        }
    }
}

// --- queries and settings -----------------------------------------------------------------------

namespace {

// Box2D's broad-phase callback: tests each fixture child whose box overlaps the circle's.
struct CircleQuery {
    const b2BroadPhase& broadPhase;
    b2CircleShape circle;
    LayerMask layers;
    std::vector<Collider2D*>& results;
    b2Transform identity;

    bool QueryCallback(int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* collider = RecordOf(fixture)->collider;
        if (!layers.Contains(collider->gameObject().layer())) return true;
        // A collider can have several fixtures, and a chain has one proxy per segment, so the same
        // collider may come up repeatedly but is listed once. Returning true tells Box2D to go on;
        // false would end the query.
        if (std::find(results.begin(), results.end(), collider) != results.end()) return true;
        if (b2TestOverlap(fixture->GetShape(), proxy->childIndex, &circle, 0,
                          fixture->GetBody()->GetTransform(), identity))
            results.push_back(collider);
        return true;
    }
};

}  // namespace

int WorldImpl::OverlapCircle(b2Vec2 center, float radius, LayerMask layers,
                             std::vector<Collider2D*>& results) {
    results.clear();
    // The negated comparison rejects NaN along with negative radii. A radius of 0 is allowed and
    // tests a single point.
    if (!(radius >= 0) || !std::isfinite(radius) || !center.IsValid()) return 0;
    SyncFresh();
    CircleQuery query{m_world.GetContactManager().m_broadPhase, {}, layers, results, {}};
    query.circle.m_p = center;
    query.circle.m_radius = radius;
    query.identity.SetIdentity();
    b2AABB box;
    box.lowerBound = center - b2Vec2(radius, radius);
    box.upperBound = center + b2Vec2(radius, radius);
    query.broadPhase.Query(&query, box);
    return static_cast<int>(results.size());
}

// Answers from the contacts as Box2D last updated them, without syncing transforms first, so a
// move made since the last step does not show here yet.
bool WorldImpl::IsTouchingLayers(const ColliderRecord& r, LayerMask layers) {
    for (const b2Fixture* f : r.fixtures)
        for (const b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching()) continue;
            const b2Fixture* other = OtherFixture(e->contact, f);
            if (other && layers.Contains(RecordOf(other)->collider->gameObject().layer()))
                return true;
        }
    return false;
}

LayerMask WorldImpl::TouchedLayers(const ColliderRecord& r) {
    std::uint32_t bits = 0;
    for (const b2Fixture* f : r.fixtures)
        for (const b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching()) continue;
            const b2Fixture* other = OtherFixture(e->contact, f);
            if (!other) continue;
            const int layer = RecordOf(other)->collider->gameObject().layer();
            // Layers outside 0 to 31 have no bit in the mask, and shifting by such an amount would
            // be undefined.
            if (layer >= 0 && layer < 32) bits |= 1u << layer;
        }
    return LayerMask(bits);
}

bool WorldImpl::IsTouching(const ColliderRecord& r, const Collider2D& other) {
    for (const b2Fixture* f : r.fixtures)
        for (const b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching()) continue;
            const b2Fixture* o = OtherFixture(e->contact, f);
            if (o && RecordOf(o)->collider == &other) return true;
        }
    return false;
}

float WorldImpl::StaticFloor() {
    if (m_staticFloorKnown) return m_staticFloor;
    // Stays at infinity if there are no static fixtures. The result is kept until a collider
    // without a Rigidbody2D is hosted, unhosted or rebuilt with different shapes.
    m_staticFloor = std::numeric_limits<float>::infinity();
    for (const ColliderRecord* r : m_colliders) {
        if (r->host->rigidbody) continue;
        for (const b2Fixture* f : r->fixtures)
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
                m_staticFloor = std::min(m_staticFloor, f->GetAABB(i).lowerBound.y);
    }
    m_staticFloorKnown = true;
    return m_staticFloor;
}

// Writes both halves of the table to keep it symmetric: switching off layers 2 and 5 clears bit 5
// in row 2 and bit 2 in row 5. Layers must lie in 0 to 31 for the shift. Refiltering the fixtures
// on either layer makes Box2D judge their existing contacts again in the next step.
void WorldImpl::SetLayerCollision(int a, int b, bool collide) {
    auto set = [&](int row, int column) {
        std::uint32_t bit = 1u << column;
        auto& bits = m_collides[static_cast<std::size_t>(row)];
        bits = collide ? (bits | bit) : (bits & ~bit);
    };
    set(a, b);
    set(b, a);
    for (ColliderRecord* r : m_colliders)
        if (r->layer == a || r->layer == b)
            for (b2Fixture* f : r->fixtures) f->Refilter();
}

bool WorldImpl::LayersCollide(int a, int b) const {
    return ((m_collides[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
}

}  // namespace lh::physics
