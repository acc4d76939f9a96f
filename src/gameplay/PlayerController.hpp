#pragma once
// The player character: movement and jumping (PlayerController.cpp), contacts, death and
// revival (PlayerControllerContacts.cpp), ledge sequences and launches
// (PlayerControllerLedges.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"
#include "platform/physics/LayerMask.hpp"

namespace lh {

class Animator;
class Camera;
class Collider2D;
class DownwardRaycast;
class GameObject;
class Main;
class ParticleSystem;
class Rigidbody2D;
class TypeRegistry;

/// The behaviour of the player character in the gameplay scene. Horizontal movement moves the
/// transform directly each physics tick; vertical movement is gravity and impulses.
class PlayerController : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // Movement and ground check.
    static constexpr float kProbeRadius = 0.2f;        // world units around each ground probe
    static constexpr std::size_t kGroundColliders = 2;  // more than this many at a probe is ground
    static constexpr float kKillHeight = -25.0f;        // world y below which the character is lost
    static constexpr float kZoomStep = 0.03f;           // camera size change per physics tick
    static constexpr float kRunZoomCeiling = 5.0f;      // grows while below this when running
    static constexpr float kStandZoomFloor = 4.3f;      // shrinks while above this when standing
    static constexpr float kOverZoomFloor = 4.1f;       // shrinks while above this once the level ended
    static constexpr float kJumpRepeat = 0.2f;          // seconds between ForJump steps
    static constexpr float kJumpPoll = 0.1f;            // seconds between For2Jump polls
    static constexpr float kLaunchJumpFactor = 0.75f;   // share of jumpForce during a jump-tile launch
    static constexpr float kLeavingSpeed = 0.5f;        // units/s: rising faster, a grounded
                                                        // character still leaves from its jump

    // Jump assists, each a player setting that is off by default.
    static constexpr int kCoyoteSteps = 5;      // physics steps (0.1 s) after walking off an
                                                // edge in which a press still jumps
    static constexpr int kJumpBufferSteps = 5;  // physics steps (0.1 s) before landing in
                                                // which a press jumps on landing

    // Contacts, death and revival.
    static constexpr float kEnemyFallSeconds = 1.0f;      // turn onto the side
    static constexpr float kEnemyLieSeconds = 0.5f;       // lie still before the fail
    static constexpr float kEnemyLieAngle = 90.0f;        // degrees about z
    static constexpr float kBlastFlingSeconds = 2.0f;     // fling away, then the fail
    static constexpr float kBlastTurnSeconds = 1.0f;      // each of the two turn steps
    static constexpr float kBlastTurnAngle = 45.0f;       // degrees about z
    static constexpr Vector3 kBlastFling{-20.0f, -15.0f, 0.0f};  // offset of the fling
    static constexpr float kWinScale = 0.3f;              // uniform scale the win steps tween to
    static constexpr float kWinFirstSeconds = 0.1f;
    static constexpr float kWinCelebrateSeconds = 4.0f;
    static constexpr Vector3 kReviveStart{-9.37f, 0.0f, 0.0f};  // revival point without checkpoint
    static constexpr float kReviveTurnSeconds = 0.25f;

    // Animation roles: indices into animationsname.
    static constexpr int kAnimStand = 0, kAnimRun = 1, kAnimAir = 2, kAnimFallen = 3,
                         kAnimLedgeLaunch = 4, kAnimLedgeClimb = 5, kAnimLedgeHang = 6,
                         kAnimHit = 7, kAnimWon = 8;

    float movingSpeed = 0;   // world units per second
    float jumpForce = 0;     // impulse of a normal jump
    float moveInput = 0;     // last run direction; kept after the button is released
    bool facingRight = false;  // true once mirrored to face left
    bool isGrounded = false;
    Ref<GameObject> GroundChecklt;
    Ref<GameObject> GroundCheckrt;
    Ref<Rigidbody2D> rb;
    Ref<Animator> animator;
    Ref<Main> gameManager;
    bool ismove = false;
    bool isclimbing = false;
    std::vector<std::string> animationsname;
    std::vector<Collider2D*> colliderslt;  // valid until the next ground check
    std::vector<Collider2D*> collidersrt;
    Ref<Collider2D> LedgeCollider;
    float LedgeJump = 0;
    float LedgeMove = 0;
    Ref<Camera> cam;
    Ref<ParticleSystem> CoinParti;
    Ref<ParticleSystem> ExplosionParti;
    Ref<DownwardRaycast> jumper;
    bool isButtonDown = false;
    bool isJumpRoutineRunning = false;
    LayerMask layerMask;
    bool hascheckpoint = false;

    // Run and jump buttons.
    void OnLeftdown(float x);
    void OnUp();
    void OnJump();
    void onjumpdown();
    void onjumpup();
    void on2jumpdown();
    void on2jumpup();
    void On2Jump();
    void Flip();
    void CheckGround();

    // Revival, asked for by the level controller after a rewarded ad.
    void OnRevive();

    // Ledge sequences and launches
    static constexpr float kLedgeGravityScale = 1.5f;   // restored at the end of every sequence
    static constexpr float kClimbAbove = 1.0f;          // rise to this far above the climb top
    static constexpr float kClimbSecondsPerUnit = 0.5f;  // rise time per unit of distance
    static constexpr float kHangBelow = 1.5f;           // slide to this far below the hang point
    static constexpr float kHangDropSecondsPerUnit = 0.25f;
    static constexpr float kHangSlideSecondsPerUnit = 0.5f;
    static constexpr float kClimbLaunch = 10.0f;        // impulse along up at the top of a climb
    static constexpr float kHangRelease = 2.0f;         // impulse along up when a hang lets go
    static constexpr float kHoldScale = 0.3f;           // the holds tween the vertical scale here
    static constexpr float kLaunchHoldSeconds = 0.25f;  // after the launch of a hop or a climb
    static constexpr float kHopHoldSeconds = 0.7f;      // final holds
    static constexpr float kClimbHoldSeconds = 0.75f;
    static constexpr float kHangHoldSeconds = 0.7f;
    static constexpr Vector2 kPadLaunch{0.0f, 15.0f};   // velocity a pad gives a grounded character

    /// Hops up onto a ledge: LedgeJump up now, LedgeMove sideways 0.25 s later, control back
    /// 0.7 s after that. Ignored while a sequence runs.
    void OnLedgeJump();
    /// Climbs to 1 unit above `obj` (the climb marker's top), kinematic, then launches off it.
    /// Ignored while a sequence runs.
    void OnLedgeClimb(GameObject& obj);
    /// Slides under the hang point `obj` and swings off; `obj1` is activated at the end (none
    /// when null).
    void OnLedgeHanging(GameObject& obj, GameObject* obj1);
    /// A double-jump pad's launch: velocity (0, 15) when grounded.
    void OnJumpTile();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    Routine ForJump();
    Routine For2Jump();
    /// Plays animation role `role` unless it is already playing; reports a short name list.
    void PlayRole(int role);
    /// An impulse of `size` along the character's own up direction.
    void JumpImpulse(float size);
    bool LaunchUnderWay() const;
    bool InputBlocked();
    bool LevelOver();
    /// The level controller; reports once when the scene gave none.
    Main* Level();
    void SetLevelOver(bool over);
    void PlayJumpClip();
    /// A jump from the ground is under way and the ground probes have not yet seen the
    /// character leave: another jump now would double it.
    bool StillLeavingGround() const { return m_leavingGround && isGrounded; }
    /// Starts the footsteps loop unless it already plays them.
    void StartFootsteps();
    /// A jump from the ground may start: grounded, or just walked off an edge with coyote time
    /// on.
    bool MayJumpFromGround() const;
    /// A jump press that found no ground: with the jump buffer on, it jumps on a landing soon.
    void BufferJumpPress();
    /// At a landing: the buffered press jumps when it is recent enough.
    void JumpOnLanding();

    void EnemyDeath();
    void TouchDoor();
    void TouchExplosive(GameObject& tnt);
    void TouchCheckpoint(GameObject& checkpoint);
    void TouchPickup(Collider2D& pickup);

    /// Logs `what` once per character, so a missing scene link is named without flooding.
    void ReportOnce(unsigned bit, const std::string& what);

    bool m_dying = false;  // a death sequence runs; cleared by revival
    RoutineHandle m_poll;         // the running For2Jump
    bool m_leavingGround = false;  // see StillLeavingGround
    // The run input as the buttons report it, whether or not the character could act on it:
    // a sequence or a pickup that stopped the character lets a run still held go on after it.
    bool m_runHeld = false;
    float m_runDirection = 0;
    // Assists. Ground checks in a row that found no ground, and whether a jump left the ground
    // since it was last stood on (then coyote time has nothing to give).
    int m_airSteps = kCoyoteSteps + 1;
    bool m_jumpedSinceGround = true;
    // Ground checks since a jump press that found no ground; past the window, none is waiting.
    int m_bufferAge = kJumpBufferSteps + 1;
    // Frame of the last jump impulse: Space is also the jump button's action, so one press is
    // seen twice in a frame, and the second sight must not buffer what the first jumped.
    std::uint64_t m_jumpFrame = ~std::uint64_t{0};
    unsigned m_reported = 0;  // bits of ReportOnce
};

}  // namespace lh
