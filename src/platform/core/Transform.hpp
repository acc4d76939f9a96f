#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.

#include <vector>

#include "platform/core/Math.hpp"

namespace lh {

class GameObject;

/// A 3x3 linear part and a translation: enough for the world placement of a 2D game object.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 t;

    Vector3 Apply(Vector3 p) const;
    Vector3 ApplyLinear(Vector3 v) const;
    Affine operator*(const Affine& o) const;
    Affine Inverse() const;
};

/// The placement of one scene object. Rotation is Euler angles in degrees, applied about z,
/// then x, then y; scale may be negative (a mirrored sprite).
class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}

    GameObject& gameObject() const { return m_owner; }

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    Vector3 LocalEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);

    /// World position (world units).
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    /// World rotation in degrees: the sum of the local rotations up the parent chain, exact for
    /// rotations about z (the only kind a 2D scene uses).
    Vector3 EulerAngles() const;
    void SetEulerAngles(Vector3 worldDegrees);
    /// Product of the local scales up the parent chain (exact without rotated parents).
    Vector3 LossyScale() const;

    /// The object's x axis in world space, of unit length (mirroring by scale does not turn it).
    Vector3 Right() const;
    Vector3 Up() const;

    /// Kept from the last call until this transform, an ancestor or the parent changes.
    const Affine& LocalToWorld() const;
    /// The inverse of LocalToWorld, kept as long as that is.
    Affine WorldToLocal() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().Apply(world); }

    /// Moves the object by `delta` in world space.
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }

    /// Bumped on every change of this transform; placement caches (physics) compare it.
    unsigned Version() const { return m_version; }

    /// Who reads a move log. Each reader has a log of its own: drawing takes its moves at
    /// draw time, physics at each step, and neither may hide a move from the other.
    enum class MoveReader { Drawing, Physics };
    /// Where to note for `reader` that the world placement changed (this transform's, an
    /// ancestor's or a new parent): the transform is appended to `log` at its first such move
    /// after this call or TakenFromMoveLog. Null stops it. The log's owner clears it before the
    /// log goes.
    void SetMoveLog(std::vector<Transform*>* log, MoveReader reader = MoveReader::Drawing);
    /// `reader` has read this transform from its log: the next move appends it again.
    void TakenFromMoveLog(MoveReader reader = MoveReader::Drawing);
    /// The world placement changed from outside the transform (the object has a new parent).
    void WorldMoved() {
        // Otherwise this one and its descendants are stale and marked already.
        if (!m_worldStale || !m_moveNotes[0].moved || !m_moveNotes[1].moved) MarkMoved();
    }

private:
    Affine LocalMatrix() const;
    const Transform* ParentTransform() const;
    void Changed();
    void MarkMoved();

    GameObject& m_owner;
    Vector3 m_localPosition;
    Vector3 m_localEuler;
    Vector3 m_localScale = Vector3::One();
    unsigned m_version = 0;
    // The world matrix of the last LocalToWorld; stale while m_worldStale. A stale transform's
    // descendants are all stale too, so marking a subtree stops at a stale child.
    mutable Affine m_world;
    mutable const Transform* m_worldParent = nullptr;
    mutable bool m_worldStale = true;
    // The inverse of m_world: every SetPosition of a child needs it, and enemies and the player
    // are placed from physics at each step under parents that stay put.
    mutable Affine m_worldInverse;
    mutable bool m_inverseStale = true;
    // Per reader: moved since the reader last took this transform (or an ancestor of it that
    // it takes). A moved transform's descendants have all moved too, so marking a subtree
    // stops where every mark is set already; taking one clears the marks up its chain.
    struct MoveNote {
        std::vector<Transform*>* log = nullptr;
        bool moved = true;
    };
    MoveNote m_moveNotes[2];  // by MoveReader
};

/// Rotation matrix for Euler angles in degrees (z, then x, then y).
Affine RotationFromEuler(Vector3 degrees);

}  // namespace lh
