/*
 * Plays a level with inputs chosen as it goes: each frame it reads the game's state, then decides
 * what to press. Start loads the level in a session over an empty recording. Step watches for a
 * win, a death, a pad or a stall, sends its inputs through Put and then advances the session by
 * one frame. Put also keeps a copy of each input, so the attempt can be saved as a recording.
 * Start must come before Step and engine, which use the session it creates.
 */
#include "AttemptRunner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flow/LevelRunStats.hpp"
#include "flow/Main.hpp"
#include "gameplay/Jumperdouble.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {
namespace {

constexpr long kPadWait = 40;           // frames the run waits on a pad for its launch (0.5 s)
constexpr long kReviveGiveUp = 60 * 20;  // frames after a revive click without a revival
constexpr long kStall = 60 * 20;         // frames without progress: the run is stuck
constexpr const char* kRevivePanel = "GameUI/RevivePanel";
constexpr const char* kReviveButton = "GameUI/RevivePanel/Window/Revive";

}  // namespace

AttemptRunner::AttemptRunner(std::filesystem::path assets, int level, std::uint32_t seed, Plan plan)
    : m_assets(std::move(assets)), m_level(level), m_seed(seed), m_plan(std::move(plan)) {
    // Holds no events but is as long as the longest attempt, 18000 frames; the inputs come from
    // Step instead.
    m_empty.frames = kLimit;
}

AttemptRunner::~AttemptRunner() = default;

bool AttemptRunner::Start(std::string& error) {
    ReplayMeta meta{"GamePlay", m_level, m_seed, {{"result", "won"}}};
    ReplaySessionOptions options;
    options.assetsDir = m_assets;
    m_session = std::make_unique<ReplaySession>(m_empty, meta, options);
    if (!m_session->Start(error)) {
        // Marked done as well as failed, so a later Step or Finish returns at once and the outcome
        // still says failed.
        m_out.failed = true;
        m_done = true;
        return false;
    }
    return true;
}

long AttemptRunner::frame() const { return m_session ? m_session->frame() : 0; }
Engine& AttemptRunner::engine() { return m_session->engine(); }

// Applies the input at once and records it under the frame about to be played, replacing whatever
// frame the caller set.
void AttemptRunner::Put(RecordedEvent ev) {
    InputState& in = InputState::Of(engine());
    ev.frame = frame();
    using K = RecordedEvent::Kind;
    switch (ev.kind) {
        case K::ActionDown: in.ActionPress(ev.action); break;
        case K::ActionUp: in.ActionRelease(ev.action); break;
        case K::PointerDown: in.PointerDown(ev.at, ev.id); break;
        case K::PointerUp: in.PointerUp(ev.at, ev.id); break;
        default: break;
    }
    m_events.push_back(std::move(ev));
}

void AttemptRunner::Action(RecordedEvent::Kind kind, const char* action) {
    RecordedEvent ev;
    ev.kind = kind;
    ev.action = action;
    Put(ev);
}

void AttemptRunner::Pointer(RecordedEvent::Kind kind) {
    RecordedEvent ev;
    ev.kind = kind;
    ev.id = InputState::kMouseLeft;
    ev.at = m_clickPoint;
    Put(ev);
}

// The rules of a plain player who holds run: jump when the ground ends a step ahead, when a
// wall stands just ahead, or when an enemy or an explosive is about a unit ahead.
bool AttemptRunner::RulesWantJump(const PlayerController& player, Vector3 feet) const {
    if (!player.isGrounded || player.isclimbing) return false;
    static const LayerMask ground = LayerMask::GetMask({"Ground", "JumpTile"});
    // Triggers do not count as ground or as a wall.
    auto solid = [](const std::vector<Collider2D*>& hits) {
        return std::any_of(hits.begin(), hits.end(), [](Collider2D* c) { return !c->isTrigger(); });
    };
    // With the feet at (10, 2) this looks around (11, 1.7): nothing solid there means the ground
    // ends.
    if (!solid(Physics2D::OverlapCircleAll({feet.x + 1.0f, feet.y - 0.3f}, 0.25f, ground)))
        return true;
    if (solid(Physics2D::OverlapCircleAll({feet.x + 0.7f, feet.y + 0.8f}, 0.3f, ground)))
        return true;
    // No layer mask and no trigger filter here, unlike the two probes above: the tag alone
    // decides.
    for (Collider2D* c : Physics2D::OverlapCircleAll({feet.x + 1.1f, feet.y + 0.5f}, 0.5f)) {
        const std::string& tag = c->gameObject().tag();
        if (tag == "Enemy" || tag == "TNT") return true;
    }
    return false;
}

bool AttemptRunner::Step() {
    if (m_done) return false;
    using K = RecordedEvent::Kind;
    Engine& e = engine();
    const long f = frame();
    auto stop = [&] {
        m_done = true;
        m_out.end = f;
        return false;
    };
    if (f >= kLimit) return stop();
    GameObject* playerObject = e.FindIncludingInactive("Player");
    PlayerController* player =
        playerObject ? playerObject->GetComponent<PlayerController>() : nullptr;
    Main* main = e.FindObjectOfType<Main>(true);
    const bool over = main && main->isover;
    const auto* stats = e.FindService<LevelRunStats>();
    // Only the first winning frame is kept. A win seen at frame 1000 ends the attempt at 1120, so
    // the solver takes kTail off again when it works out the seconds.
    if (stats && stats->result == LevelRunStats::Result::Won && m_wonAt < 0) m_wonAt = f;
    if (m_wonAt >= 0 && f >= m_wonAt + kTail) {
        m_out.won = true;
        return stop();
    }
    // Noted only as isover turns on, so it stays the frame the death began however long the flag
    // is set. A later death replaces it; after a win it is left alone.
    if (over && !m_wasOver && player && m_wonAt < 0) m_out.death = f;
    m_wasOver = over;
    const bool active = playerObject && playerObject->activeInHierarchy();
    const Vector3 feet = playerObject ? playerObject->transform().Position() : Vector3{};
    if (m_trace && f % 10 == 0 && playerObject)
        std::printf("  frame %ld: x %.2f y %.2f active %d over %d move %d climb %d grounded %d\n", f,
                    feet.x, feet.y, active, over, player && player->ismove,
                    player && player->isclimbing, player && player->isGrounded);
    if (active) m_out.maxX = std::max(m_out.maxX, feet.x);
    // Progress counts in steps of more than half a unit, so small movements on the spot do not
    // keep a stuck run going.
    if (m_out.maxX > m_progressX + 0.5f) {
        m_progressX = m_out.maxX;
        m_progressAt = f;
    }
    // Waiting for a revival is not a stall; the count starts afresh once the player is back.
    if (!m_reviving && f - m_progressAt > kStall) return stop();
    // A pad sets the velocity to its launch exactly; jumps and jump tiles add impulses.
    const bool padLaunched =
        player && player->rb &&
        std::abs(player->rb->velocity().y - PlayerController::kPadLaunch.y) < 1e-3f;
    m_out.padLaunch = m_out.padLaunch || padLaunched;
    const bool panel = m_wonAt < 0 && e.Find(kRevivePanel) != nullptr;
    // Acts once per opening of the panel. With one revival allowed, the first opening starts it
    // and a second one, after the revival, ends the attempt.
    if (panel && !m_panelWas) {
        ++m_out.deaths;
        if (m_out.revives >= m_plan.revives) return stop();  // dead for good
        m_reviving = true;
        m_clickAt = f + 30;
        if (GameObject* b = e.FindIncludingInactive(kReviveButton))
            if (auto* rt = b->GetComponent<RectTransform>())
                if (auto r = rt->ScreenRect()) m_clickPoint = r->center();
    }
    m_panelWas = panel;
    if (f == 1) {
        Action(K::ActionDown, InputState::kActionRight);
        m_rightHeld = true;
    }
    // For a click at frame 530 the pointer goes down at 530 and up at 532, a revival is accepted
    // from 533 on, and without one the attempt ends at 1731.
    if (m_reviving) {
        if (f == m_clickAt) {
            Pointer(K::PointerDown);
            if (m_rightHeld) Action(K::ActionUp, InputState::kActionRight);
            m_rightHeld = false;
        }
        if (f == m_clickAt + 2) Pointer(K::PointerUp);
        // After the revival the run button must be pressed anew.
        if (f > m_clickAt + 2 && active && !over) {
            m_reviving = false;
            m_rightDownAt = f + 10;
            ++m_out.revives;
            // The solver tries new jumps only after this frame, so the inputs that led to the
            // revival stay as they were.
            m_out.resumed = f;
            m_progressAt = f;
        } else if (f > m_clickAt + kReviveGiveUp) {
            return stop();
        }
    }
    // With pads on, the run stops where a pad's squash begins, so that the character stands
    // on the pad when it throws, and goes on once thrown.
    const Jumperdouble* pad = playerObject ? playerObject->GetComponent<Jumperdouble>() : nullptr;
    const bool padSquashing = pad && pad->isjump;
    if (m_plan.usePads && padSquashing && !m_padWasSquashing && m_rightHeld && !over) {
        Action(K::ActionUp, InputState::kActionRight);
        m_rightHeld = false;
        m_padWaitUntil = f + kPadWait;
        ++m_out.padWaits;
    }
    m_padWasSquashing = padSquashing;
    // Ends the wait at the throw or at the time limit, whichever comes first, so a pad that does
    // not throw cannot hold the run for good. The button goes down in the next Step.
    if (m_padWaitUntil >= 0 && (padLaunched || f >= m_padWaitUntil)) {
        m_rightDownAt = f + 1;
        m_padWaitUntil = -1;
    }
    // The rules jump only while run is held, so not during a pad wait or a revival; planned jumps
    // go by frame number alone.
    const bool jump = m_plan.rules ? (player && active && !over && m_rightHeld && m_jumpUpAt < 0 &&
                                      RulesWantJump(*player, feet))
                                   : m_plan.jumps.contains(f);
    // A tap begun at 100 is released at 104. A planned jump from 101 to 104 is dropped, not
    // delayed, which is why the solver's candidates stay at least six frames from other jumps.
    if (jump && m_jumpUpAt < 0) {
        Action(K::ActionDown, InputState::kActionJump);
        m_jumpUpAt = f + kJumpHold;
    } else if (f == m_jumpUpAt) {
        Action(K::ActionUp, InputState::kActionJump);
        m_jumpUpAt = -1;
    }
    if (f == m_rightDownAt) {
        Action(K::ActionDown, InputState::kActionRight);
        m_rightHeld = true;
        m_rightDownAt = -1;
    }
    // If the session stops here, won stays unset even when a win was seen, because the tail was
    // not played out.
    if (!m_session->Step()) return stop();
    return true;
}

// Stops before `frame` is played, so a jump at exactly that frame can still be added through
// plan(), which Step reads anew each time.
void AttemptRunner::RunTo(long frame) {
    while (this->frame() < frame && Step()) {
    }
}

// The reference points into the runner and must not outlive it.
const Outcome& AttemptRunner::Finish() {
    while (Step()) {
    }
    return m_out;
}

}  // namespace lh
