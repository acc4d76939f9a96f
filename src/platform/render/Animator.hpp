#pragma once
// Plays the named states of an animator controller on an object and its children.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/render/AnimatorController.hpp"

namespace lh {

class SpriteRenderer;

/// Where an animator is, as its current state reports it.
struct AnimatorStateInfo {
    /// The current state; empty without a controller.
    std::string name;
    /// Seconds played in this state (speeds applied).
    float time = 0;
    /// time / clip length: 1 is one full play, 2.5 halfway through the third loop.
    float normalizedTime = 0;
    /// The clip's length in seconds.
    float length = 0;
    /// The clip starts over at its end.
    bool loop = false;
    /// True when the current state is named `state`.
    bool IsName(std::string_view state) const { return name == state; }
};

/// An animation player. Each frame, after Update, a live animator advances its state by the
/// frame's scaled duration and writes the pose; properties that some state of the controller
/// animates but the current one does not are written back to their initial values.
/// Becoming live puts it back into the default state (unless keepAnimatorStateOnDisable).
///
/// A sprite animation (a controller that animates only sprites and colours, as coins, flags and
/// walking enemies do) costs nothing per frame: its time follows the render world's animation
/// clock, and its pose is written when the scene is drawn (RenderWorld::DrawList, for the
/// renderers the cameras see), when it is played, disabled, or asked by PoseNow. What a drawn
/// frame shows is what stepping every frame would have shown. Such an animator notices a new
/// `controller` or `speed` when it is next posed or played.
class Animator : public Behaviour {
public:
    /// The states; null animates nothing.
    std::shared_ptr<AnimatorController> controller;
    /// Multiplies every state's speed.
    float speed = 1;
    /// Keep the state and time across a disable/enable instead of starting over.
    bool keepAnimatorStateOnDisable = false;

    /// Plays the state named `stateName` from its start, unless it is already the current state
    /// (then nothing changes). An unknown name logs an error naming the object and the state.
    void Play(std::string_view stateName);
    /// Plays `stateName` from `normalizedTime` (0: the beginning), even when it is already
    /// current. `layer` is -1 or 0 (one layer); negative infinity for `normalizedTime` acts as
    /// Play(stateName).
    void Play(std::string_view stateName, int layer, float normalizedTime);
    /// Puts every animated property back to the value it had when the animator first bound to
    /// its objects, binds again, and enters the default state at its start.
    void Rebind();
    /// The current state.
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    /// True when the controller has a state of that name.
    bool HasState(std::string_view stateName) const;

    /// Advances by `dt` seconds and writes the pose; RenderWorld calls it for live animators
    /// that are not sprite animations.
    void Step(float dt);
    /// True for a sprite animation: every animated property is a renderer's sprite or colour,
    /// so nothing but drawing sees its pose.
    bool IsSpriteAnimation() const { return m_lazy; }
    /// Writes a sprite animation's pose for the current time now, as a draw would; other
    /// animators are posed by their step already.
    void PoseNow();

    /// Binds to the objects the controller animates and enters the default state.
    void Awake() override;
    /// Enters the default state unless keepAnimatorStateOnDisable keeps the current one.
    void OnEnable() override;
    /// A sprite animation writes the pose it shows and stops its clock.
    void OnDisable() override;

private:
    friend class RenderWorld;

    struct Binding {
        std::string path;
        AnimatedProperty property;
        Ref<GameObject> object;
        Ref<SpriteRenderer> renderer;
        AnimationKey initial;  // the value before any animation wrote it
    };

    void Bind();
    void Restore();
    const AnimatorState* FindOrReport(std::string_view stateName);
    void Enter(std::size_t state, float time);
    std::size_t DefaultIndex() const;
    void ApplyPose();
    bool EnsureBound();
    void ReadValue(Binding& b) const;
    static void WriteValue(Binding& b, const AnimationKey& value);
    /// Seconds played in the current state now.
    float CurrentTime() const;
    /// Sprite animations: takes a changed `speed` from the last reading on.
    void NoteReading();
    /// Sprite animations: the pose of the current time, unless it is written already.
    void PoseIfStale();
    /// Sprite animations: the step after an enter starts the clock.
    void StartClock(double clock);
    /// Sprite animations: true when a renderer it animates may show in a view of half size
    /// `half` around `center` (world units).
    bool MayShowIn(Vector2 center, Vector2 half) const;
    /// Whether the controller animates only sprites and colours, and the reach of its sprites.
    void Classify();

    std::shared_ptr<AnimatorController> m_bound;    // the controller the bindings belong to
    std::vector<Binding> m_bindings;                // one per (path, property) of every clip
    std::vector<std::vector<int>> m_curveBindings;  // [state][curve] -> binding, -1 unbound
    std::vector<char> m_written;                    // scratch of ApplyPose
    std::size_t m_state = 0;
    bool m_hasState = false;
    float m_time = 0;
    bool m_justEntered = false;  // the first step after entering shows the entry pose

    // Sprite animations: the time is m_time plus the clock's advance since m_baseClock times
    // the speeds, while m_running. An enter starts the clock at the next step (which shows the
    // entry pose), as Step does.
    bool m_lazy = false;
    bool m_running = false;
    bool m_listedEager = false, m_listedLazy = false;  // in RenderWorld's lists
    double m_baseClock = 0;
    double m_lastClock = 0;             // the clock when the time was last read
    float m_runSpeed = 1;               // `speed` as of m_lastClock
    std::uint64_t m_posedStep = ~0ull;  // the render world's step whose pose is written
    float m_reach = 0;  // world units from a renderer's pivot to the farthest corner of a sprite
};

}  // namespace lh
