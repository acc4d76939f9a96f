#pragma once
// A stand-in controller for the showcase level, so the desktop back-end can be played before
// the game's own player exists: it runs and jumps on the on-screen buttons' bindings, picks up
// coins, reacts to explosives, enemies and the exit door with the matching animation, sound and
// effect, and the camera follows it.

#include <memory>
#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

class Animator;
class AudioClip;
class AudioSource;
class Camera;
class ParticleSystem;
class Rigidbody2D;
class Text;

class ShowcasePlayer : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kProbeRadius = 0.12f;  ///< world units around each ground probe
    static constexpr float kKillHeight = -25;     ///< below it the player starts over
    static constexpr float kZoomStep = 0.03f;     ///< camera size change per physics step
    static constexpr float kRunZoom = 5, kStandZoom = 4.3f;
    static constexpr float kRepeatJump = 0.2f;       ///< seconds between held jumps
    static constexpr float kReactionSeconds = 0.7f;  ///< how long a hit or a blast holds

    float movingSpeed = 5;   ///< world units per second
    float jumpForce = 8.5f;  ///< impulse of a jump (the body weighs 1 kg)
    Ref<Animator> animator;
    Ref<GameObject> groundCheckL, groundCheckR;
    LayerMask groundLayers;
    Ref<Camera> cam;
    Vector2 cameraOffset{2, 1.6f};  ///< look-ahead and height of the camera, world units
    float cameraFollow = 4;         ///< share of the distance the camera covers per second
    Ref<Text> coinText;
    Ref<AudioSource> effects;  ///< one-shots
    Ref<AudioSource> steps;    ///< the footsteps loop
    std::shared_ptr<AudioClip> coinClip, jumpClip, footstepsClip, explosionClip, clearClip;
    Ref<ParticleSystem> coinParticles, explosionParticles, winParticles;

    /// Run button pressed: `x` is the direction (-1 left, 1 right).
    void OnLeftdown(float x);
    /// Run button released.
    void OnUp();
    /// Jump button pressed: jumps now when on the ground, and again while held.
    void onjumpdown();
    /// Jump button released.
    void onjumpup();
    /// Adds coins to the counter (a reward).
    void AddCoins(int coins);
    int coins() const { return m_coins; }

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    void Play(const std::string& state);
    bool Probe(const Ref<GameObject>& at) const;
    void React(const char* state, Vector2 push);

    Rigidbody2D* m_body = nullptr;
    float m_input = 0;
    bool m_moving = false, m_grounded = false, m_jumpHeld = false, m_won = false;
    float m_jumpWait = 0, m_reaction = 0;
    int m_coins = 0;
    Vector3 m_start;
};

}  // namespace lh
