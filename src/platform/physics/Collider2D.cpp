/*
 * Passes a collider's enabling, layer and property changes on to the physics world, which does the
 * work behind m_impl. Setters store the new value first and notify the world only while the
 * collider is simulated; otherwise the value just waits in its field. Touch queries read the
 * collider's record and answer false or an empty mask when it is not simulated.
 */
#include "platform/physics/Collider2D.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/physics/WorldImpl.hpp"

namespace lh {

Collider2D::Collider2D() = default;
Collider2D::~Collider2D() = default;

void Collider2D::OnEnable() { PhysicsWorld::Of(engine()).m_impl->RefreshCollider(*this); }

void Collider2D::OnDisable() {
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->RefreshCollider(*this);
}

void Collider2D::OnDetached() {
    m_detached = true;
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->ForgetCollider(*this);
    // The record goes last, because ForgetCollider is handed this collider while it still owns the
    // record.
    m_record.reset();
}

void Collider2D::OnLayerChanged() {
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->LayerChanged(*this);
}

bool Collider2D::IsSimulated() const { return m_record && m_record->host; }

void Collider2D::SetIsTrigger(bool trigger) {
    // Setting the same value again returns here, so running contacts do not begin anew.
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    if (!IsSimulated()) return;
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->TriggerChanged(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    m_offset = offset;
    ShapeChanged();
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
    m_material = material;
    if (!IsSimulated()) return;
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->MaterialChanged(*this);
}

void Collider2D::ShapeChanged() {
    if (!IsSimulated()) return;
    if (auto* world = engine().FindService<PhysicsWorld>()) world->m_impl->ShapeChanged(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // A simulated collider answers from its host, where null means static; otherwise the object
    // hierarchy is searched.
    if (IsSimulated()) return m_record->host->rigidbody;
    return gameObject().GetComponentInParent<Rigidbody2D>();
}

bool Collider2D::IsTouchingLayers(LayerMask layers) const {
    return IsSimulated() && physics::WorldImpl::IsTouchingLayers(*m_record, layers);
}

LayerMask Collider2D::TouchedLayers() const {
    return IsSimulated() ? physics::WorldImpl::TouchedLayers(*m_record) : LayerMask();
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return IsSimulated() && physics::WorldImpl::IsTouching(*m_record, other);
}

}  // namespace lh
