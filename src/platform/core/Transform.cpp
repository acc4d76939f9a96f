/*
 * Keeps a tree of placements and computes world matrices only when asked. A setter stores the
 * local value, then Changed marks this transform and its descendants stale and notes the move for
 * each reader. LocalToWorld later rebuilds the stale part of the chain, parents first, and
 * WorldToLocal adds the inverse on first use. Position goes through the parent's matrix, while
 * EulerAngles and LossyScale walk the parent chain without one.
 */
#include "platform/core/Transform.hpp"

#include "platform/core/GameObject.hpp"

namespace lh {

Vector3 Affine::ApplyLinear(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vector3 Affine::Apply(Vector3 p) const { return ApplyLinear(p) + t; }

// The product applies `o` first, then this: (a * b).Apply(p) equals a.Apply(b.Apply(p)), up to
// rounding. That is why o's translation goes through this whole transform.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    r.t = Apply(o.t);
    return r;
}

Affine Affine::Inverse() const {
    const auto& a = m;
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Affine r;
    if (det == 0.0f) {
        // A zero scale collapses the object; keep the translation only rather than divide by 0.
        r.t = -t;
        return r;
    }
    // Each entry below is a cofactor, transposed, over the determinant.
    float inv = 1.0f / det;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // Solving q = M p + t for p gives inv(M) q - inv(M) t, so the linear part must be complete
    // before this line.
    r.t = -r.ApplyLinear(t);
    return r;
}

Affine RotationFromEuler(Vector3 d) {
    auto rot = [](int axis, float degrees) {
        Affine r;
        float c = std::cos(degrees * mathf::kDegToRad), s = std::sin(degrees * mathf::kDegToRad);
        // The two axes that turn, in cyclic order: axis 2 gives i = 0 and j = 1, so 90 degrees
        // about z takes (1, 0, 0) to (0, 1, 0).
        int i = (axis + 1) % 3, j = (axis + 2) % 3;
        r.m[i][i] = c;
        r.m[i][j] = -s;
        r.m[j][i] = s;
        r.m[j][j] = c;
        return r;
    };
    Affine r;
    // Each factor joins on the right and so acts before those already there: a vector is turned
    // about z, then x, then y.
    if (d.y != 0) r = r * rot(1, d.y);
    if (d.x != 0) r = r * rot(0, d.x);
    if (d.z != 0) r = r * rot(2, d.z);
    return r;
}

const Transform* Transform::ParentTransform() const {
    GameObject* p = m_owner.parent();
    return p ? &p->transform() : nullptr;
}

Affine Transform::LocalMatrix() const {
    Affine r = RotationFromEuler(m_localEuler);
    for (int i = 0; i < 3; ++i) {
        // Scaling the columns equals multiplying by the scale on the right: the object is scaled
        // along its own axes, then turned.
        r.m[i][0] *= m_localScale.x;
        r.m[i][1] *= m_localScale.y;
        r.m[i][2] *= m_localScale.z;
    }
    r.t = m_localPosition;
    return r;
}

const Affine& Transform::LocalToWorld() const {
    const Transform* p = ParentTransform();
    // The parent's own staleness need not be checked, since a stale parent implies a stale child;
    // the pointer test catches a changed parent.
    if (m_worldStale || p != m_worldParent) {
        m_world = p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
        m_worldParent = p;
        m_worldStale = false;
        m_inverseStale = true;
    }
    return m_world;
}

Affine Transform::WorldToLocal() const {
    const Affine& world = LocalToWorld();
    if (m_inverseStale) {
        m_worldInverse = world.Inverse();
        m_inverseStale = false;
    }
    return m_worldInverse;
}

void Transform::SetMoveLog(std::vector<Transform*>* log, MoveReader reader) {
    m_moveNotes[static_cast<int>(reader)].log = log;
    // Marks start out set, which would block the first append; clearing them lets the next move
    // reach the new log.
    if (log) TakenFromMoveLog(reader);
}

void Transform::TakenFromMoveLog(MoveReader reader) {
    const int r = static_cast<int>(reader);
    // Above a transform whose mark is clear every mark is clear (see MoveNote).
    for (Transform* t = this; t && t->m_moveNotes[r].moved;
         t = t->m_owner.parent() ? &t->m_owner.parent()->transform() : nullptr)
        t->m_moveNotes[r].moved = false;
}

// Marks are set even without a log, because WorldMoved reads them to decide whether the subtree
// still needs a visit. A set mark also prevents a second append until the reader takes the
// transform.
void Transform::MarkMoved() {
    m_worldStale = true;
    for (MoveNote& note : m_moveNotes)
        if (!note.moved) {
            note.moved = true;
            if (note.log) note.log->push_back(this);
        }
    for (const auto& child : m_owner.children()) child->transform().WorldMoved();
}

void Transform::Changed() {
    // Counts changes to this transform's own values only; descendants are marked as moved but keep
    // their version.
    ++m_version;
    WorldMoved();
}

void Transform::SetLocalPosition(Vector3 p) {
    m_localPosition = p;
    Changed();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    m_localEuler = degrees;
    Changed();
}

void Transform::SetLocalScale(Vector3 s) {
    m_localScale = s;
    Changed();
}

Vector3 Transform::Position() const {
    const Transform* p = ParentTransform();
    return p ? p->LocalToWorld().Apply(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = ParentTransform();
    SetLocalPosition(p ? p->WorldToLocal().Apply(world) : world);
}

Vector3 Transform::EulerAngles() const {
    const Transform* p = ParentTransform();
    return p ? p->EulerAngles() + m_localEuler : m_localEuler;
}

void Transform::SetEulerAngles(Vector3 worldDegrees) {
    const Transform* p = ParentTransform();
    // Inverts the sum in EulerAngles: under a parent at 30 degrees, a world angle of 90 stores 60.
    SetLocalEulerAngles(p ? worldDegrees - p->EulerAngles() : worldDegrees);
}

Vector3 Transform::LossyScale() const {
    const Transform* p = ParentTransform();
    if (!p) return m_localScale;
    Vector3 ps = p->LossyScale();
    return {ps.x * m_localScale.x, ps.y * m_localScale.y, ps.z * m_localScale.z};
}

Vector3 Transform::Right() const {
    Affine rot = RotationFromEuler(EulerAngles());
    return rot.ApplyLinear({1, 0, 0});
}

Vector3 Transform::Up() const {
    Affine rot = RotationFromEuler(EulerAngles());
    return rot.ApplyLinear({0, 1, 0});
}

}  // namespace lh
