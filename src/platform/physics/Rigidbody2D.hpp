#pragma once
// A 2D physics body on a scene object. The colliders on the object and below it (down to the
// next body) move with it.

#include <memory>

#include "platform/core/Behaviour.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/Math.hpp"

namespace lh {

namespace physics {
struct BodyRecord;
class WorldImpl;
}  // namespace physics
class TypeRegistry;

/// How a body moves. Dynamic: gravity, forces and contacts. Kinematic: only its velocity and
/// its transform; it pushes dynamic bodies and meets no static or kinematic one. Static: never.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// How AddForce applies its vector.
enum class ForceMode2D {
    Force = 0,    ///< newtons, over the next physics step
    Impulse = 1,  ///< newton-seconds, changing the velocity at once
};

/// A body of the physics world while it is enabled and its object is active; deactivating the
/// object takes it out (velocity is kept for its return). Moving its transform (code or tween)
/// moves the body before the next step; after each step the body's motion moves the transform.
/// Mass is set here (default 1 kg), not derived from collider sizes.
class Rigidbody2D final : public Behaviour {
public:
    /// A dynamic body of 1 kg, gravity scale 1, free to turn.
    Rigidbody2D();
    /// Out of the simulation by then (OnDetached ran).
    ~Rigidbody2D() override;

    /// Dynamic, kinematic or static (default dynamic).
    RigidbodyType2D bodyType() const { return m_bodyType; }
    /// Changes the type; contacts are found again in the next step.
    void SetBodyType(RigidbodyType2D type);
    /// True for a kinematic body.
    bool isKinematic() const { return m_bodyType == RigidbodyType2D::Kinematic; }
    /// True makes the body kinematic, false dynamic.
    void SetIsKinematic(bool kinematic);

    /// Linear velocity in world units per second.
    Vector2 velocity() const;
    /// Sets the linear velocity (ignored by static bodies); wakes the body.
    void SetVelocity(Vector2 velocity);
    /// Angular velocity in degrees per second, counter-clockwise.
    float angularVelocity() const;
    /// Sets the angular velocity, degrees per second.
    void SetAngularVelocity(float degreesPerSecond);
    /// Applies a force or an impulse at the centre of mass. Only dynamic bodies in the
    /// simulation respond; otherwise the call has no effect.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    /// Multiplier of the world's gravity for this body (1 normal, 0 none).
    float gravityScale() const { return m_gravityScale; }
    /// Sets the gravity multiplier; wakes the body.
    void SetGravityScale(float scale);
    /// True keeps the body from turning.
    bool freezeRotation() const { return m_freezeRotation; }
    /// Freezes or frees the rotation; freezing stops any turning.
    void SetFreezeRotation(bool freeze);
    /// Mass in kilograms, spread over the solid colliders' areas.
    float mass() const { return m_mass; }
    /// Sets the mass; a value not above 0 is refused with an error line.
    void SetMass(float kilograms);
    /// Linear damping, 1/seconds (0 none).
    float drag() const { return m_drag; }
    /// Sets the linear damping, 1/seconds.
    void SetDrag(float drag);
    /// Angular damping, 1/seconds.
    float angularDrag() const { return m_angularDrag; }
    /// Sets the angular damping, 1/seconds.
    void SetAngularDrag(float drag);

    /// World position of the body (its object's position), world units.
    Vector2 position() const;
    /// Moves body and transform at once (the transform keeps its z).
    void SetPosition(Vector2 position);
    /// World rotation about z in degrees.
    float rotation() const;
    /// Turns body and transform at once.
    void SetRotation(float degrees);

    /// True while the body takes part in the simulation (enabled, object active).
    bool IsSimulated() const;
    /// False once the body came to rest and Box2D stopped simulating it until disturbed.
    bool IsAwake() const;
    /// Makes a resting body simulate again.
    void WakeUp();

private:
    friend class physics::WorldImpl;
    friend void RegisterPhysicsTypes(TypeRegistry& registry);

    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDetached() override;

    bool m_counted = false;  // the world counts it among its object's bodies (see OnAttached)
    RigidbodyType2D m_bodyType = RigidbodyType2D::Dynamic;
    float m_mass = 1.0f;  // kilograms
    float m_gravityScale = 1.0f;
    float m_drag = 0.0f;          // 1/seconds
    float m_angularDrag = 0.05f;  // 1/seconds
    bool m_freezeRotation = false;
    Vector2 m_velocity;              // held while out of the simulation
    float m_angularVelocity = 0.0f;  // degrees per second, held while out of the simulation
    std::unique_ptr<physics::BodyRecord> m_record;
};

/// A body type in a scene file: "Dynamic", "Kinematic", "Static", or 0, 1, 2.
template <>
struct FieldCodec<RigidbodyType2D> {
    /// Reads the type; anything else fails the load naming the value.
    static void Read(const nlohmann::json& j, RigidbodyType2D& out, FieldContext& ctx);
};

}  // namespace lh
