/*
 * Holds a body's settings and mirrors them into its Box2D body while it is simulated. Most setters
 * store the value in a member first and then pass it to the body, if there is one. Velocities
 * instead live in one place at a time: in the members while the body is out of the simulation, in
 * Box2D while it is in. The lifecycle methods count the body with the world, put it in and take it
 * out.
 */
#include "platform/physics/Rigidbody2D.hpp"

#include <cmath>
#include <string>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/WorldImpl.hpp"

namespace lh {

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::OnAttached() {
    // Keeps the count balanced: one +1 here is matched by one -1 in OnDetached, however often this
    // runs.
    if (m_counted) return;
    PhysicsWorld::Of(engine()).m_impl->CountRigidbody(gameObject(), +1);
    m_counted = true;
}

void Rigidbody2D::OnEnable() { PhysicsWorld::Of(engine()).m_impl->EnableBody(*this); }

void Rigidbody2D::OnDisable() {
    // Uses FindService rather than Of, which would create and hook a new world merely to take a
    // body out of it.
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->DisableBody(*this);
}

void Rigidbody2D::OnDetached() {
    if (auto* world = engine().FindService<PhysicsWorld>()) {
        world->m_impl->DisableBody(*this);
        if (m_counted) world->m_impl->CountRigidbody(gameObject(), -1);
    }
    m_counted = false;
    // Released last, after DisableBody has taken the body out of the world that works with this
    // record.
    m_record.reset();
}

// A record can outlive its Box2D body, whose pointer is null while out of the simulation, so both
// are tested.
bool Rigidbody2D::IsSimulated() const { return m_record && m_record->body; }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == m_bodyType) return;
    m_bodyType = type;
    if (!IsSimulated()) return;
    m_record->body->SetType(physics::WorldImpl::ToBox2D(type));
    physics::WorldImpl::ApplyMass(*m_record);  // SetType recomputed Box2D's own mass
}

// Passing false makes a static body dynamic too, not only a kinematic one.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vector2 Rigidbody2D::velocity() const {
    if (!IsSimulated()) return m_velocity;
    b2Vec2 v = m_record->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (!IsSimulated()) {
        m_velocity = velocity;
        return;
    }
    m_record->body->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::angularVelocity() const {
    return IsSimulated() ? m_record->body->GetAngularVelocity() * kRadToDeg : m_angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!IsSimulated()) {
        m_angularVelocity = degreesPerSecond;
        return;
    }
    m_record->body->SetAngularVelocity(degreesPerSecond * mathf::kDegToRad);
}

// Outside the simulation the vector is dropped, not kept for later. For a 1 kg body, an impulse of
// 2 adds 2 units per second at once, while a force of 2 over a 0.02 s step adds 0.04. The `true`
// arguments wake a sleeping body.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!IsSimulated()) return;
    b2Vec2 f(force.x, force.y);
    if (mode == ForceMode2D::Impulse)
        m_record->body->ApplyLinearImpulseToCenter(f, true);
    else
        m_record->body->ApplyForceToCenter(f, true);
}

void Rigidbody2D::SetGravityScale(float scale) {
    m_gravityScale = scale;
    if (!IsSimulated()) return;
    m_record->body->SetGravityScale(scale);
    // Box2D's SetGravityScale does not wake the body, so a sleeping one would go on resting under
    // the new scale.
    m_record->body->SetAwake(true);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    m_freezeRotation = freeze;
    if (!IsSimulated()) return;
    m_record->body->SetFixedRotation(freeze);
    physics::WorldImpl::ApplyMass(*m_record);  // SetFixedRotation recomputed Box2D's own mass
}

void Rigidbody2D::SetMass(float kilograms) {
    // The first test catches zero, negatives and NaN, the second infinity.
    if (!(kilograms > 0) || !std::isfinite(kilograms)) {
        Log::Error("object \"" + gameObject().Path() + "\": Rigidbody2D mass " +
                   std::to_string(kilograms) + " is not a finite number above 0; mass unchanged");
        return;
    }
    m_mass = kilograms;
    if (IsSimulated()) physics::WorldImpl::ApplyMass(*m_record);
}

void Rigidbody2D::SetDrag(float drag) {
    m_drag = drag;
    if (IsSimulated()) m_record->body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    m_angularDrag = drag;
    if (IsSimulated()) m_record->body->SetAngularDamping(drag);
}

Vector2 Rigidbody2D::position() const {
    if (!IsSimulated()) return transform().Position().xy();
    b2Vec2 p = m_record->body->GetPosition();
    return {p.x, p.y};
}

// Writes both the transform and the body, so position() gives the new place at once instead of
// after the next step. The body keeps its current angle.
void Rigidbody2D::SetPosition(Vector2 position) {
    Transform& t = transform();
    t.SetPosition({position.x, position.y, t.Position().z});
    if (IsSimulated())
        physics::WorldImpl::MoveBody(*m_record, {position.x, position.y},
                                     m_record->body->GetAngle());
}

// Box2D's angle is not wrapped, so two full turns, 4π radians, read as 720 degrees.
float Rigidbody2D::rotation() const {
    return IsSimulated() ? m_record->body->GetAngle() * kRadToDeg : transform().EulerAngles().z;
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform& t = transform();
    Vector3 e = t.EulerAngles();
    t.SetEulerAngles({e.x, e.y, degrees});
    if (IsSimulated())
        physics::WorldImpl::MoveBody(*m_record, m_record->body->GetPosition(),
                                     degrees * mathf::kDegToRad);
}

bool Rigidbody2D::IsAwake() const { return IsSimulated() && m_record->body->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (IsSimulated()) m_record->body->SetAwake(true);
}

void FieldCodec<RigidbodyType2D>::Read(const nlohmann::json& j, RigidbodyType2D& out,
                                       FieldContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Dynamic") return void(out = RigidbodyType2D::Dynamic);
        if (name == "Kinematic") return void(out = RigidbodyType2D::Kinematic);
        if (name == "Static") return void(out = RigidbodyType2D::Static);
        ctx.Fail("unknown body type \"" + name + "\" (Dynamic, Kinematic, Static)");
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The range is checked on the wide integer before the cast, so a large number cannot be
        // cut down to a valid type. A JSON 1.0 is not an integer and falls through to the last
        // Fail.
        if (v < 0 || v > 2) ctx.Fail("body type " + std::to_string(v) + " is not 0, 1 or 2");
        out = static_cast<RigidbodyType2D>(v);
        return;
    }
    ctx.Fail("expected a body type (\"Dynamic\", \"Kinematic\", \"Static\"), found " + JsonKind(j));
}

}  // namespace lh
