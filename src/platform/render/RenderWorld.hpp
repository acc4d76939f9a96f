#pragma once
// The engine's presentation state: what is drawn and in which order, the cameras, the screen
// size, and the per-frame step of animators and particle effects.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/render/Screen.hpp"

namespace lh {

class Animator;
class Camera;
class ParticleSystem;
class Renderer;
class Sprite;
class SpriteRenderer;
class Transform;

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

    /// Side of the cells that sprite renderers are filed in by where they are, and particle
    /// systems by the middle of their bounds, in world units. A sprite reaching further than
    /// this from its pivot, or a system from its middle, is not filed and is always listed.
    static constexpr float kCellSize = 4.0f;
    /// A looping particle system whose bounds come this close (world units) to a live camera's
    /// view is stepped; farther ones skip their steps until they come near (the camera may
    /// still move before the frame is drawn, and what is drawn is caught up anyway).
    static constexpr float kParticleStepMargin = kCellSize;

    ~RenderWorld() override;

    /// Live renderers and particle systems, back to front: by sorting layer, then sorting
    /// order, then farther (larger z) first, then the order they were made. Sprite animations
    /// the cameras may see are posed first (Animator).
    std::vector<Component*> DrawList();
    /// Writes the poses of the sprite animations that may show in a live camera's view; what
    /// no camera sees keeps its clock running and is posed when it comes into view.
    void PoseForDraw();
    /// As DrawList, but only what may show in the world box from `lowerLeft` to `upperRight`:
    /// sprite renderers are found through the cells the box touches (each within kCellSize of
    /// its pivot), so the cost follows what is near the box, not the whole level. Renderers
    /// that moved are filed again first. Sprites in the list may still fall outside the box.
    /// The list is valid until the next call.
    const std::vector<Component*>& DrawList(Vector2 lowerLeft, Vector2 upperRight);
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
    /// Timers-phase hook calls it with the frame's scaled duration. Sprite animations only
    /// follow the animation clock; looping particle systems far from every live camera's view
    /// skip the step (ParticleSystem::CanSkipSteps) and catch up when listed or stepped.
    void Step(float dt);
    /// Seconds of game time the animation steps have advanced in all.
    double AnimationClock() const { return m_clock; }
    /// Animation steps so far.
    std::uint64_t AnimationSteps() const { return m_steps; }
    /// A sprite animation entered a state: its clock starts at the next step it is live for.
    void NoteEntered(Animator& animator);

private:
    // One renderer or particle system. Its sorting place is read afresh whenever it is listed.
    struct Entry {
        Ref<Component> ref;
        Component* component = nullptr;  // valid while ref is
        Renderer* renderer = nullptr;    // null for particle systems
        SpriteRenderer* spriteRenderer = nullptr;
        ParticleSystem* particles = nullptr;  // null for renderers
        Transform* transform = nullptr;
        std::uint64_t made = 0;
        std::int64_t cell = 0;
        bool filed = false;  // in m_cells under `cell`; otherwise in m_unfiled
        const Sprite* sprite = nullptr;  // as filed; a change refiles it when next listed
        unsigned bounds = 0;             // a particle system's BoundsVersion, as filed
        std::string layerName;           // the name `layer` was looked up for
        int layer = -2;                  // below -1: not looked up yet
    };
    struct Item {
        Component* c;
        int layer, order;
        float z;
        std::uint64_t made;
    };

    int LayerOf(std::string_view name);
    void AddEntry(Component& component, Renderer* renderer);
    /// Files the entry by its renderer's world place, or lists it as unfiled.
    void File(std::size_t index);
    void Unfile(std::size_t index);
    void TakeMoves();
    /// The live cameras' views: centre and half size, in world units.
    std::vector<std::pair<Vector2, Vector2>> Views() const;
    void Compact();
    /// Appends the entry's sorting place to `items` when it is live.
    void Collect(std::size_t index, std::vector<Item>& items);
    static void SortItems(std::vector<Item>& items);

    std::vector<Entry> m_entries;  // in creation order; destroyed ones go at compaction
    std::size_t m_compactedSize = 1;
    std::uint64_t m_made = 0;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_unfiled;
    std::unordered_map<const Transform*, std::vector<std::size_t>> m_byTransform;
    std::vector<Transform*> m_moves;  // see Transform::SetMoveLog
    std::vector<Item> m_items;
    std::vector<Component*> m_visible;
    std::vector<Ref<Camera>> m_cameras;
    std::vector<Ref<Animator>> m_animators;        // stepped every frame
    std::vector<Ref<Animator>> m_spriteAnimators;  // posed when drawn
    std::vector<Ref<Animator>> m_entered;          // entered a state since the last step
    std::vector<Ref<ParticleSystem>> m_particles;
    // Each list's length after its last pruning of destroyed entries (see Remember).
    std::size_t m_prunedCameras = 1, m_prunedAnimators = 1, m_prunedSpriteAnimators = 1,
                m_prunedParticles = 1;
    double m_clock = 0;         // see AnimationClock
    std::uint64_t m_steps = 0;  // see AnimationSteps
    std::vector<std::string> m_layers{"Default"};
    std::set<std::string, std::less<>> m_warnedLayers;
    Vector2 m_screen{static_cast<float>(Screen::kDefaultWidth),
                     static_cast<float>(Screen::kDefaultHeight)};
};

}  // namespace lh
