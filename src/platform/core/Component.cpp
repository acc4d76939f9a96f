/*
 * Forwards a component's shared queries to the object that owns it, so m_gameObject must be set
 * before any is called.
 */
#include "platform/core/Component.hpp"

#include "platform/core/GameObject.hpp"

namespace lh {

Transform& Component::transform() const { return m_gameObject->transform(); }
Engine& Component::engine() const { return m_gameObject->engine(); }
const std::string& Component::name() const { return m_gameObject->name(); }
bool Component::CompareTag(const std::string& tag) const { return m_gameObject->CompareTag(tag); }

}  // namespace lh
