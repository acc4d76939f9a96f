#pragma once
// One attempt at a level, played frame by frame through ReplaySession: the run button held,
// jump taps at planned frames (or by a few fixed rules), waits on double-jump pads, and
// revivals through the rewarded ad. An attempt can be stepped to any frame and carried on
// later, so a search can fork the process there and try its candidates from that state.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ReplayRun.hpp"

namespace lh {

class PlayerController;

/// How an attempt ended. Plain data: it crosses a pipe from a forked search child.
struct Outcome {
    bool won = false;
    bool failed = false;     // the attempt could not run (or its child died)
    long end = 0;            // frames run
    long death = -1;         // frame at which the last death began (isover set without a win)
    long resumed = 0;        // frame of the last revival; new inputs go after it
    float maxX = -1e9f;
    int revives = 0;
    int deaths = 0;
    int padWaits = 0;        // pads the run stopped on
    bool padLaunch = false;  // a double-jump pad threw the character
};

/// What an attempt does besides holding the run button.
struct Plan {
    std::set<long> jumps;  // frames at which a jump tap starts
    bool usePads = false;  // stop on each pad until it throws
    int revives = 0;       // deaths that may be revived through the rewarded ad
    bool rules = false;    // jump by fixed rules (a pit, a wall or a hazard ahead), not `jumps`
};

class AttemptRunner {
public:
    static constexpr long kLimit = 60 * 300;  // frames an attempt may last
    static constexpr long kJumpHold = 4;      // frames a jump tap lasts; the press itself jumps
    static constexpr long kTail = 120;        // frames kept after the win: slack for small changes

    AttemptRunner(std::filesystem::path assets, int level, std::uint32_t seed, Plan plan);
    ~AttemptRunner();
    AttemptRunner(const AttemptRunner&) = delete;
    AttemptRunner& operator=(const AttemptRunner&) = delete;

    /// Loads the level; false with `error`.
    bool Start(std::string& error);
    /// Plays one frame; false once the attempt is over.
    bool Step();
    /// Plays up to (not including) `frame`.
    void RunTo(long frame);
    /// Plays to the end.
    const Outcome& Finish();

    long frame() const;
    Plan& plan() { return m_plan; }
    const Outcome& outcome() const { return m_out; }
    const std::vector<RecordedEvent>& events() const { return m_events; }
    Engine& engine();
    void SetTrace(bool on) { m_trace = on; }

private:
    void Put(RecordedEvent ev);
    void Action(RecordedEvent::Kind kind, const char* action);
    void Pointer(RecordedEvent::Kind kind);
    bool RulesWantJump(const PlayerController& player, Vector3 feet) const;

    std::filesystem::path m_assets;
    int m_level;
    std::uint32_t m_seed;
    Plan m_plan;
    InputRecording m_empty;
    std::unique_ptr<ReplaySession> m_session;
    Outcome m_out;
    std::vector<RecordedEvent> m_events;
    bool m_done = false, m_trace = false;
    bool m_rightHeld = false, m_wasOver = false, m_panelWas = false, m_reviving = false;
    bool m_padWasSquashing = false;
    long m_jumpUpAt = -1, m_rightDownAt = -1, m_clickAt = -1, m_wonAt = -1, m_padWaitUntil = -1;
    long m_progressAt = 0;  // last frame at which maxX grew by a step
    float m_progressX = -1e9f;
    Vector2 m_clickPoint;
};

}  // namespace lh
