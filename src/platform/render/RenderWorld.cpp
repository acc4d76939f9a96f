#include "platform/render/RenderWorld.hpp"

#include <algorithm>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/Renderer.hpp"

namespace lh {

namespace {
// Drops destroyed entries once the list has doubled since it was last pruned, so remembering
// n components costs O(n) in all instead of a scan of the whole list for each one.
template <class T>
void Remember(std::vector<Ref<T>>& list, std::size_t& prunedSize, T& item) {
    if (list.size() >= 2 * prunedSize) {
        std::erase_if(list, [](const Ref<T>& r) { return !r; });
        prunedSize = std::max<std::size_t>(list.size(), 1);
    }
    list.emplace_back(&item);
}
}  // namespace

RenderWorld& RenderWorld::Of(Engine& engine) {
    bool fresh = engine.FindService<RenderWorld>() == nullptr;
    RenderWorld& world = engine.Service<RenderWorld>();
    if (fresh)
        engine.AddPhaseHook(
            FramePhase::Timers, [&world, &engine] { world.Step(engine.time().deltaTime); },
            kAnimationOrder);
    return world;
}

void RenderWorld::Add(Renderer& renderer) {
    Remember(m_drawn, m_prunedDrawn, static_cast<Component&>(renderer));
}

void RenderWorld::Add(ParticleSystem& particles) {
    Remember(m_particles, m_prunedParticles, particles);
    Remember(m_drawn, m_prunedDrawn, static_cast<Component&>(particles));
}

void RenderWorld::Add(Camera& camera) { Remember(m_cameras, m_prunedCameras, camera); }
void RenderWorld::Add(Animator& animator) { Remember(m_animators, m_prunedAnimators, animator); }

void RenderWorld::SetSortingLayers(std::vector<std::string> backToFront) {
    if (std::find(backToFront.begin(), backToFront.end(), Renderer::kDefaultSortingLayer) ==
        backToFront.end())
        backToFront.insert(backToFront.begin(), Renderer::kDefaultSortingLayer);
    m_layers = std::move(backToFront);
    m_warnedLayers.clear();
}

int RenderWorld::SortingLayerIndex(std::string_view name) const {
    auto it = std::find(m_layers.begin(), m_layers.end(), name);
    return it == m_layers.end() ? -1 : static_cast<int>(it - m_layers.begin());
}

int RenderWorld::LayerOf(std::string_view name) {
    int index = SortingLayerIndex(name);
    if (index >= 0) return index;
    if (m_warnedLayers.insert(std::string(name)).second)
        Log::Warning("render: unknown sorting layer \"" + std::string(name) +
                     "\"; drawing it with \"Default\"");
    return SortingLayerIndex(Renderer::kDefaultSortingLayer);
}

std::vector<Component*> RenderWorld::DrawList() {
    struct Item {
        Component* c;
        int layer, order;
        float z;
        std::size_t made;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        Component* c = m_drawn[i].Get();
        if (!c) continue;
        if (auto* r = dynamic_cast<Renderer*>(c)) {
            if (r->IsLive())
                items.push_back({c, LayerOf(r->sortingLayerName), r->sortingOrder,
                                 c->transform().Position().z, i});
        } else if (auto* p = dynamic_cast<ParticleSystem*>(c)) {
            if (p->IsLive())
                items.push_back({c, LayerOf(p->sortingLayerName), p->sortingOrder,
                                 c->transform().Position().z, i});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.made < b.made;
    });
    std::vector<Component*> out;
    out.reserve(items.size());
    for (auto& item : items) out.push_back(item.c);
    return out;
}

std::vector<Camera*> RenderWorld::Cameras() const {
    std::vector<Camera*> out;
    for (auto& ref : m_cameras)
        if (Camera* c = ref.Get(); c && c->IsLive()) out.push_back(c);
    return out;
}

Camera* RenderWorld::MainCamera() const {
    for (auto& ref : m_cameras)
        if (Camera* c = ref.Get(); c && c->IsLive() && c->CompareTag(Camera::kMainCameraTag))
            return c;
    return nullptr;
}

void RenderWorld::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("render: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused; it stays " + std::to_string(static_cast<int>(m_screen.x)) + "x" +
                   std::to_string(static_cast<int>(m_screen.y)));
        return;
    }
    m_screen = {static_cast<float>(width), static_cast<float>(height)};
}

void RenderWorld::Step(float dt) {
    // Copies: a step may make or destroy components.
    auto animators = m_animators;
    for (auto& ref : animators)
        if (Animator* a = ref.Get(); a && a->IsLive()) a->Step(dt);
    auto particles = m_particles;
    for (auto& ref : particles)
        if (ParticleSystem* p = ref.Get(); p && p->IsLive()) p->Step(dt);
}

}  // namespace lh
