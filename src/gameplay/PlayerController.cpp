// Movement and jumping of the player character: set-up, the physics tick, the ground probes and
// the run and jump buttons.

#include "gameplay/PlayerController.hpp"

#include "flow/Main.hpp"
#include "flow/SoundManager.hpp"
#include "gameplay/ControlSettings.hpp"
#include "gameplay/DownwardRaycast.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace lh {

namespace {

// Bits of ReportOnce: each missing link is named once per character.
constexpr unsigned kMissingMain = 1, kMissingBody = 2, kMissingRole = 4, kMissingAnimator = 8,
                   kMissingProbe = 16, kMissingSound = 32, kMissingCamera = 64;

}  // namespace

void PlayerController::Register(TypeRegistry& registry) {
    using Self = PlayerController;
    registry.Register<PlayerController>("PlayerController")
        .Field("movingSpeed", &Self::movingSpeed)
        .Field("jumpForce", &Self::jumpForce)
        .Field("moveInput", &Self::moveInput)
        .Field("facingRight", &Self::facingRight)
        .Field("GroundChecklt", &Self::GroundChecklt)
        .Field("GroundCheckrt", &Self::GroundCheckrt)
        .Field("animator", &Self::animator)
        .Field("gameManager", &Self::gameManager)
        .Field("animationsname", &Self::animationsname)
        .Field("LedgeCollider", &Self::LedgeCollider)
        .Field("LedgeJump", &Self::LedgeJump)
        .Field("LedgeMove", &Self::LedgeMove)
        .Field("cam", &Self::cam)
        .Field("CoinParti", &Self::CoinParti)
        .Field("ExplosionParti", &Self::ExplosionParti)
        .Field("jumper", &Self::jumper)
        .Field("layerMask", &Self::layerMask)
        .Method("OnLeftdown", &Self::OnLeftdown)
        .Method("OnUp", &Self::OnUp)
        .Method("OnJump", &Self::OnJump)
        .Method("onjumpdown", &Self::onjumpdown)
        .Method("onjumpup", &Self::onjumpup)
        .Method("on2jumpdown", &Self::on2jumpdown)
        .Method("on2jumpup", &Self::on2jumpup)
        .Method("On2Jump", &Self::On2Jump)
        .Method("OnRevive", &Self::OnRevive)
        .Method("OnLedgeJump", &Self::OnLedgeJump)
        .Method("OnJumpTile", &Self::OnJumpTile);
}

void PlayerController::ReportOnce(unsigned bit, const std::string& what) {
    if (m_reported & bit) return;
    m_reported |= bit;
    Log::Error("PlayerController on \"" + gameObject().Path() + "\": " + what);
}

void PlayerController::Awake() {
    if (GameManager::Instance().HasCheckpoint) hascheckpoint = true;
}

void PlayerController::Start() {
    rb = GetComponent<Rigidbody2D>();
    if (!rb) ReportOnce(kMissingBody, "no Rigidbody2D on the character; jumps do nothing");
    if (hascheckpoint) transform().SetPosition(GameManager::Instance().CheckpointPos);
    m_poll = StartCoroutine(For2Jump());
}

Main* PlayerController::Level() {
    Main* m = gameManager.Get();
    if (!m) ReportOnce(kMissingMain, "field \"gameManager\" names no Main; the level cannot end");
    return m;
}

bool PlayerController::LevelOver() {
    Main* m = Level();
    return m && m->isover;
}

void PlayerController::SetLevelOver(bool over) {
    if (Main* m = Level()) m->isover = over;
}

bool PlayerController::InputBlocked() { return LevelOver() || isclimbing; }

bool PlayerController::LaunchUnderWay() const {
    const DownwardRaycast* sensor = jumper.Get();
    return sensor && sensor->isjump;
}

void PlayerController::PlayRole(int role) {
    if (role < 0 || static_cast<std::size_t>(role) >= animationsname.size()) {
        ReportOnce(kMissingRole, "\"animationsname\" holds " +
                                     std::to_string(animationsname.size()) +
                                     " names, animation role " + std::to_string(role) +
                                     " is missing (9 are needed)");
        return;
    }
    if (Animator* a = animator.Get())
        a->Play(animationsname[static_cast<std::size_t>(role)]);
    else
        ReportOnce(kMissingAnimator, "field \"animator\" is not set; animations are skipped");
}

void PlayerController::JumpImpulse(float size) {
    Rigidbody2D* body = rb.Get();
    if (!body) return;
    body->AddForce(transform().Up().xy() * size, ForceMode2D::Impulse);
    m_leavingGround = isGrounded;
    m_jumpedSinceGround = true;
    m_bufferAge = kJumpBufferSteps + 1;
    m_jumpFrame = Time::frameCount();
}

bool PlayerController::MayJumpFromGround() const {
    if (isGrounded) return true;
    return !m_jumpedSinceGround && m_airSteps <= kCoyoteSteps &&
           ControlSettings::Current().coyoteTime();
}

void PlayerController::BufferJumpPress() {
    if (m_jumpFrame == Time::frameCount()) return;
    if (ControlSettings::Current().jumpBuffer()) m_bufferAge = 0;
}

void PlayerController::JumpOnLanding() {
    if (m_bufferAge > kJumpBufferSteps || InputBlocked()) return;
    PlayJumpClip();
    JumpImpulse(jumpForce);
}

void PlayerController::StartFootsteps() {
    SoundManager* s = SoundManager::instance();
    if (!s) {
        ReportOnce(kMissingSound, "no SoundManager in the scene; sounds are skipped");
        return;
    }
    const AudioSource* loop = s->loopSource.Get();
    if (loop && loop->isPlaying() && loop->clip == s->footsteps) return;
    s->PlayLoop(s->footsteps);
}

void PlayerController::PlayJumpClip() {
    if (SoundManager* s = SoundManager::instance())
        SoundManager::PlayShared(s->jump);
    else
        ReportOnce(kMissingSound, "no SoundManager in the scene; sounds are skipped");
}

void PlayerController::FixedUpdate() {
    if (GameManager::Instance().ForPause) return;
    Camera* camera = cam.Get();
    if (!camera) ReportOnce(kMissingCamera, "field \"cam\" is not set; the zoom is skipped");
    if (LevelOver()) {
        if (camera && camera->orthographicSize > kOverZoomFloor)
            camera->orthographicSize -= kZoomStep;
        return;
    }
    if (isclimbing) return;

    // A run held through a ledge sequence or a pickup, both of which stop the character, goes
    // on as soon as the character may move again.
    if (m_runHeld && !ismove) {
        StartFootsteps();
        moveInput = m_runDirection;
        ismove = true;
    }

    if (ismove) {
        Vector3 p = transform().Position();
        transform().SetPosition(Vector3::MoveTowards(p, p + transform().Right() * moveInput,
                                                     movingSpeed * Time::fixedDeltaTime()));
        if (isGrounded) PlayRole(kAnimRun);
        if (camera && camera->orthographicSize < kRunZoomCeiling)
            camera->orthographicSize += kZoomStep;
    } else {
        if (isGrounded) PlayRole(kAnimStand);
        if (camera && camera->orthographicSize > kStandZoomFloor)
            camera->orthographicSize -= kZoomStep;
    }

    // Space is also the "jump" action that presses the on-screen jump button, which jumps at
    // once; then this jump, like a second physics step of the same frame, finds the character
    // still leaving the ground and would only double the impulse. The player may rebind jump
    // (Controls page): the keyboard's jump keys stand for Space here, so a key taken from jump
    // no longer jumps.
    if (Input::GetKeyboardKeyDown(InputState::kActionJump) && !StillLeavingGround()) {
        if (MayJumpFromGround())
            JumpImpulse(jumpForce);
        else if (!isGrounded)
            BufferJumpPress();
    }

    if (!isGrounded) PlayRole(kAnimAir);
    if ((facingRight && moveInput > 0) || (!facingRight && moveInput < 0)) Flip();
    CheckGround();
}

void PlayerController::Flip() {
    facingRight = !facingRight;
    Vector3 s = transform().LocalScale();
    transform().SetLocalScale({-s.x, s.y, s.z});
}

void PlayerController::CheckGround() {
    auto probe = [this](const Ref<GameObject>& point, std::vector<Collider2D*>& into) {
        if (const GameObject* at = point.Get()) {
            Physics2D::OverlapCircleNonAlloc(at->transform().Position().xy(), kProbeRadius, into,
                                             layerMask);
        } else {
            into.clear();
            ReportOnce(kMissingProbe, "a ground probe (\"GroundChecklt\" or \"GroundCheckrt\") "
                                      "is not set; that probe finds nothing");
        }
    };
    probe(GroundChecklt, colliderslt);
    probe(GroundCheckrt, collidersrt);
    if (m_bufferAge <= kJumpBufferSteps) ++m_bufferAge;
    if (colliderslt.size() > kGroundColliders || collidersrt.size() > kGroundColliders) {
        const bool landed = !isGrounded;
        isGrounded = true;
        // Standing counts for coyote time only once the jump that left it is over.
        if (!m_leavingGround) {
            m_airSteps = 0;
            m_jumpedSinceGround = false;
        }
        if (landed) JumpOnLanding();
        // The probes reach a little above the feet, so a jump takes a step or two to leave
        // them; it is over once the character no longer rises (a ceiling may stop it at once).
        const Rigidbody2D* body = rb.Get();
        if (m_leavingGround && body) {
            const Vector2 v = body->velocity(), up = transform().Up().xy();
            if (v.x * up.x + v.y * up.y <= kLeavingSpeed) m_leavingGround = false;
        }
        return;
    }
    isGrounded = false;
    m_leavingGround = false;
    if (m_airSteps <= kCoyoteSteps) ++m_airSteps;
    if (transform().Position().y < kKillHeight) {
        PlayRole(kAnimFallen);
        if (Main* m = Level()) m->OnLevelFail();
        Log::Debug("gameover");
    }
}

void PlayerController::OnLeftdown(float x) {
    m_runHeld = true;
    m_runDirection = x;
    if (InputBlocked()) return;
    if (SoundManager* s = SoundManager::instance())
        s->PlayLoop(s->footsteps);
    else
        ReportOnce(kMissingSound, "no SoundManager in the scene; sounds are skipped");
    moveInput = x;
    ismove = true;
}

void PlayerController::OnUp() {
    m_runHeld = false;
    if (SoundManager* s = SoundManager::instance()) s->StopLoop();
    if (InputBlocked()) return;
    ismove = false;
    if (!LaunchUnderWay() && isGrounded) PlayRole(kAnimStand);
}

void PlayerController::OnJump() {
    Log::Debug("Jump Start");
    if (InputBlocked() || StillLeavingGround()) return;
    if (LaunchUnderWay())
        JumpImpulse(kLaunchJumpFactor * jumpForce);
    else if (MayJumpFromGround())
        JumpImpulse(jumpForce);
}

void PlayerController::On2Jump() {
    if (InputBlocked() || !isButtonDown || StillLeavingGround()) return;
    if (LaunchUnderWay()) {
        PlayJumpClip();
        JumpImpulse(kLaunchJumpFactor * jumpForce);
    } else if (MayJumpFromGround()) {
        PlayJumpClip();
        JumpImpulse(jumpForce);
    }
}

void PlayerController::onjumpdown() {
    if (!isGrounded && !isJumpRoutineRunning) BufferJumpPress();
    if (!MayJumpFromGround() || isJumpRoutineRunning) return;
    isButtonDown = true;
    StartCoroutine(ForJump());
}

void PlayerController::onjumpup() { isButtonDown = false; }

void PlayerController::on2jumpdown() {
    isButtonDown = true;
    // The press jumps now, as the poll would: a tap shorter than the poll's interval would
    // otherwise fall between two polls and be lost. Paused, the character stands still.
    if (GameManager::Instance().ForPause) return;
    if (MayJumpFromGround())
        On2Jump();
    else if (!LaunchUnderWay())
        BufferJumpPress();
}

void PlayerController::on2jumpup() { isButtonDown = false; }

namespace {

// Clears the running flag however ForJump ends: at its last step, or dropped while it waits
// because the character was deactivated (a fail while the jump button is held). Without this
// the first jump form would stay dead for the rest of the level.
struct JumpRoutineFlag {
    Ref<PlayerController> owner;
    ~JumpRoutineFlag() {
        if (PlayerController* p = owner.Get()) p->isJumpRoutineRunning = false;
    }
};

}  // namespace

Routine PlayerController::ForJump() {
    isJumpRoutineRunning = true;
    JumpRoutineFlag flag{this};
    while (isButtonDown) {
        if (MayJumpFromGround()) OnJump();
        co_await WaitForSeconds{kJumpRepeat};
    }
}

Routine PlayerController::For2Jump() {
    for (;;) {
        if (MayJumpFromGround()) On2Jump();
        co_await WaitForSeconds{kJumpPoll};
    }
}

}  // namespace lh
