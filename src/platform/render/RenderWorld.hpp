#pragma once
// The engine's presentation state: what is drawn and in which order, the cameras, the screen
// size, and the per-frame step of animators and particle effects.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/render/Screen.hpp"

namespace lh {

class Animator;
class Camera;
class ParticleSystem;
class Renderer;

/// Per-engine presentation state, read by the desktop back-end. Main thread only.
class RenderWorld : public EngineService {
public:
    /// Timers-phase order of the animation step: after the tweens (order 0) of the same frame.
    static constexpr int kAnimationOrder = 100;

    /// The render world of `engine`, hooked into its frame on first use.
    static RenderWorld& Of(Engine& engine);

    /// Remembers a component; destroyed ones drop out by themselves.
    void Add(Renderer& renderer);
    /// As Add(Renderer&), for cameras, animators and particle systems.
    void Add(Camera& camera);
    void Add(Animator& animator);
    void Add(ParticleSystem& particles);

    /// Live renderers and particle systems, back to front: by sorting layer, then sorting
    /// order, then farther (larger z) first, then the order they were made.
    std::vector<Component*> DrawList();
    /// Live cameras, in the order they first became active.
    std::vector<Camera*> Cameras() const;
    /// The first live camera tagged "MainCamera"; null when there is none.
    Camera* MainCamera() const;

    /// Sorting layers, back to front. Always holds "Default" (first unless listed elsewhere).
    void SetSortingLayers(std::vector<std::string> backToFront);
    /// The sorting layers, back to front.
    const std::vector<std::string>& SortingLayers() const { return m_layers; }
    /// Index of a sorting layer, or -1 when unknown.
    int SortingLayerIndex(std::string_view name) const;

    /// Screen size in pixels; sizes below 1 are refused with an error line.
    void SetScreenSize(int width, int height);
    /// Screen width and height in pixels (1280 x 720 until set).
    Vector2 ScreenSize() const { return m_screen; }

    /// Advances live animators, then live particle systems, by `dt` seconds of game time; the
    /// Timers-phase hook calls it with the frame's scaled duration.
    void Step(float dt);

private:
    int LayerOf(std::string_view name);

    std::vector<Ref<Component>> m_drawn;  // renderers and particle systems, in creation order
    std::vector<Ref<Camera>> m_cameras;
    std::vector<Ref<Animator>> m_animators;
    std::vector<Ref<ParticleSystem>> m_particles;
    // Each list's length after its last pruning of destroyed entries (see Remember).
    std::size_t m_prunedDrawn = 1, m_prunedCameras = 1, m_prunedAnimators = 1,
                m_prunedParticles = 1;
    std::vector<std::string> m_layers{"Default"};
    std::set<std::string, std::less<>> m_warnedLayers;
    Vector2 m_screen{static_cast<float>(Screen::kDefaultWidth),
                     static_cast<float>(Screen::kDefaultHeight)};
};

}  // namespace lh
