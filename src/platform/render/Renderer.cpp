/*
 * Gives a renderer its liveness test, its entry in the engine's RenderWorld and its private
 * material copy.
 */
#include "platform/render/Renderer.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh {

bool Renderer::IsLive() const { return enabled && gameObject().activeInHierarchy(); }

Material& Renderer::material() {
    // Assigning another sharedMaterial later makes the next call copy that one afresh.
    if (!m_instance || sharedMaterial != m_instance) {
        m_instance = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        sharedMaterial = m_instance;
    }
    return *m_instance;
}

void Renderer::OnAttached() { RenderWorld::Of(engine()).Add(*this); }

}  // namespace lh
