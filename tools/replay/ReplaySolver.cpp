// Finds inputs that win a level and writes them as a recording for assets/replays/.
//
//   replay_solver --level N --out FILE [--revive] [--assets DIR] [--seed N]
//   replay_solver --level N --out FILE --trace [--pads] [--jump FRAME]...
//
// The run button is held the whole time (the run goes on by itself after a ledge sequence or a
// pickup); the solver adds short jump taps one at a time, each just before the point where the
// last attempt died, keeping the one that gets furthest, and of the winners one that is thrown
// by a double-jump pad if there is one. With --revive the first death is kept: the revive
// button is clicked on the revive panel, the rewarded ad runs on the simulators, the run button
// is pressed again after the revival, and the search goes on from there. Every attempt runs
// through ReplaySession, so what it finds is what --replay plays.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ReplayRun.hpp"
#include "flow/LevelRunStats.hpp"
#include "flow/Main.hpp"
#include "gameplay/Jumperdouble.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/desktop/DesktopRunner.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {
namespace {

constexpr long kLimit = 60 * 120;     // frames an attempt may last
constexpr long kJumpHold = 4;         // frames a jump tap lasts; the press itself jumps
constexpr long kPadWait = 40;         // frames the run waits on a pad for its launch (0.5 s)
constexpr long kTail = 120;           // frames recorded after the win: slack for small timing changes
constexpr const char* kRevivePanel = "GameUI/RevivePanel";
constexpr const char* kReviveButton = "GameUI/RevivePanel/Window/Revive";

struct Attempt {
    bool won = false;
    long end = 0;            // frames run
    long death = -1;         // frame at which a death began (isover set without a win)
    float maxX = -1e9f;
    int revives = 0;
    bool padLaunch = false;  // a double-jump pad threw the character
    std::vector<RecordedEvent> events;
};

class Solver {
public:
    Solver(std::filesystem::path assets, int level, std::uint32_t seed, bool revive)
        : m_assets(std::move(assets)), m_level(level), m_seed(seed), m_revive(revive) {}

    Attempt Run(const std::set<long>& jumps) {
        InputRecording empty;
        empty.frames = kLimit;
        ReplayMeta meta{"GamePlay", m_level, m_seed, {{"result", "won"}}};
        ReplaySessionOptions options;
        options.assetsDir = m_assets;
        ReplaySession session(empty, meta, options);
        Attempt a;
        std::string error;
        if (!session.Start(error)) {
            std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
            std::exit(2);
        }
        Engine& e = session.engine();
        InputState& in = InputState::Of(e);
        auto put = [&](RecordedEvent ev) {
            ev.frame = session.frame();
            using K = RecordedEvent::Kind;
            switch (ev.kind) {
                case K::ActionDown: in.ActionPress(ev.action); break;
                case K::ActionUp: in.ActionRelease(ev.action); break;
                case K::PointerDown: in.PointerDown(ev.at, ev.id); break;
                case K::PointerUp: in.PointerUp(ev.at, ev.id); break;
                default: break;
            }
            a.events.push_back(std::move(ev));
        };
        auto action = [&](RecordedEvent::Kind k, const char* name) {
            RecordedEvent ev;
            ev.kind = k;
            ev.action = name;
            put(ev);
        };
        bool rightHeld = false, wasOver = false, deadOnce = false, revivedRun = false;
        bool padWasSquashing = false;
        long jumpUpAt = -1, rightDownAt = -1, clickAt = -1, wonAt = -1, padWaitUntil = -1;
        Vector2 clickPoint;
        for (;;) {
            const long f = session.frame();
            if (f >= kLimit) break;
            GameObject* playerObject = e.FindIncludingInactive("Player");
            PlayerController* player =
                playerObject ? playerObject->GetComponent<PlayerController>() : nullptr;
            Main* main = e.FindObjectOfType<Main>(true);
            const bool over = main && main->isover;
            const auto* stats = e.FindService<LevelRunStats>();
            if (stats && stats->result == LevelRunStats::Result::Won && wonAt < 0) wonAt = f;
            if (wonAt >= 0 && f >= wonAt + kTail) {
                a.won = true;
                break;
            }
            if (over && !wasOver && player) {
                // A death or the door: the door's win shows up in the stats within 4.1 s.
                a.death = f;
            }
            wasOver = over;
            if (m_trace && f % 10 == 0 && playerObject) {
                Vector3 p = playerObject->transform().Position();
                std::printf("  frame %ld: x %.2f y %.2f active %d over %d move %d climb %d grounded %d\n", f, p.x,
                            p.y, playerObject->activeInHierarchy(), over, player && player->ismove,
                            player && player->isclimbing, player && player->isGrounded);
            }
            if (playerObject && playerObject->activeInHierarchy())
                a.maxX = std::max(a.maxX, playerObject->transform().Position().x);
            // A pad sets the velocity to its launch exactly; jumps and jump tiles add impulses.
            const bool padLaunched =
                player && player->rb &&
                std::abs(player->rb->velocity().y - PlayerController::kPadLaunch.y) < 1e-3f;
            a.padLaunch = a.padLaunch || padLaunched;
            GameObject* panel = e.Find(kRevivePanel);
            if (panel && wonAt < 0) {
                if (!m_revive || deadOnce) {
                    if (clickAt < 0) break;  // dead for good
                } else if (clickAt < 0) {
                    deadOnce = true;
                    clickAt = f + 30;
                    if (GameObject* b = e.FindIncludingInactive(kReviveButton))
                        if (auto* rt = b->GetComponent<RectTransform>())
                            if (auto r = rt->ScreenRect()) clickPoint = r->center();
                }
            }
            if (f == 1) {
                action(RecordedEvent::Kind::ActionDown, InputState::kActionRight);
                rightHeld = true;
            }
            if (clickAt >= 0 && f == clickAt) {
                RecordedEvent ev;
                ev.kind = RecordedEvent::Kind::PointerDown;
                ev.id = InputState::kMouseLeft;
                ev.at = clickPoint;
                put(ev);
                if (rightHeld) action(RecordedEvent::Kind::ActionUp, InputState::kActionRight);
                rightHeld = false;
            }
            if (clickAt >= 0 && f == clickAt + 2) {
                RecordedEvent ev;
                ev.kind = RecordedEvent::Kind::PointerUp;
                ev.id = InputState::kMouseLeft;
                ev.at = clickPoint;
                put(ev);
            }
            // After the revival the run button must be pressed anew.
            if (clickAt >= 0 && !revivedRun && f > clickAt + 2 && player &&
                playerObject->activeInHierarchy() && !over) {
                revivedRun = true;
                rightDownAt = f + 10;
                a.revives = 1;
            }
            // With pads on, the run stops where a pad's squash begins, so that the character
            // stands on the pad when it throws, and goes on once thrown.
            const Jumperdouble* pad =
                playerObject ? playerObject->GetComponent<Jumperdouble>() : nullptr;
            const bool padSquashing = pad && pad->isjump;
            if (m_usePads && padSquashing && !padWasSquashing && rightHeld && !over) {
                action(RecordedEvent::Kind::ActionUp, InputState::kActionRight);
                rightHeld = false;
                padWaitUntil = f + kPadWait;
            }
            padWasSquashing = padSquashing;
            if (padWaitUntil >= 0 && (padLaunched || f >= padWaitUntil)) {
                rightDownAt = f + 1;
                padWaitUntil = -1;
            }
            if (jumps.contains(f) && jumpUpAt < 0) {
                action(RecordedEvent::Kind::ActionDown, InputState::kActionJump);
                jumpUpAt = f + kJumpHold;
            } else if (f == jumpUpAt) {
                action(RecordedEvent::Kind::ActionUp, InputState::kActionJump);
                jumpUpAt = -1;
            }
            if (f == rightDownAt) {
                action(RecordedEvent::Kind::ActionDown, InputState::kActionRight);
                rightHeld = true;
                rightDownAt = -1;
            }
            if (!session.Step()) break;
        }
        a.end = session.frame();
        return a;
    }

    static bool Better(const Attempt& a, const Attempt& b) {
        if (a.won != b.won) return a.won;
        if (a.won && a.padLaunch != b.padLaunch) return a.padLaunch;
        if (a.won) return a.end < b.end;
        if (a.maxX > b.maxX + 0.05f) return true;
        if (a.maxX < b.maxX - 0.05f) return false;
        return a.end > b.end;
    }

    std::optional<Attempt> Solve(std::set<long>& jumps) {
        Attempt best = Run(jumps);
        std::set<std::set<long>> tried{jumps};
        for (int round = 0; round < 40 && !best.won; ++round) {
            const long death = best.death >= 0 ? best.death : best.end;
            std::string list;
            for (long j : jumps) list += " " + std::to_string(j);
            std::printf("round %d: jumps at [%s ], got to x %.2f, stopped at frame %ld\n", round,
                        list.c_str(), best.maxX, death);
            std::fflush(stdout);
            std::optional<std::set<long>> pick;
            Attempt pickAttempt = best;
            for (long t = death - 2; t >= std::max(2L, death - 150); t -= 2) {
                bool clash = false;
                for (long j : jumps)
                    if (std::labs(j - t) <= kJumpHold + 1) clash = true;
                if (clash) continue;
                std::set<long> candidate = jumps;
                candidate.insert(t);
                Attempt a = Run(candidate);
                if (Better(a, pickAttempt)) {
                    pickAttempt = a;
                    pick = candidate;
                    if (a.won && a.padLaunch) break;
                }
            }
            if (!pick) {
                // No single jump helps: drop the last jump before the death and try again.
                auto it = jumps.lower_bound(death);
                if (it == jumps.begin()) return std::nullopt;
                jumps.erase(std::prev(it));
                if (!tried.insert(jumps).second) return std::nullopt;  // going round in circles
                best = Run(jumps);
                continue;
            }
            jumps = *pick;
            tried.insert(jumps);
            best = pickAttempt;
        }
        if (!best.won) return std::nullopt;
        return best;
    }

private:
    std::filesystem::path m_assets;
    int m_level;
    std::uint32_t m_seed;
    bool m_revive;

public:
    bool m_trace = false;
    bool m_usePads = false;  // wait on each pad for its launch
};

}  // namespace
}  // namespace lh

int main(int argc, char** argv) {
    using namespace lh;
    int level = 0;
    bool revive = false, trace = false, usePads = false;
    std::uint32_t seed = 5489u;
    std::filesystem::path out, assets = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
    std::set<long> jumps;
    std::filesystem::path shot;
    std::vector<std::pair<std::string, long>> shots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--level") level = std::atoi(next().c_str());
        else if (a == "--out") out = next();
        else if (a == "--assets") assets = next();
        else if (a == "--seed") seed = static_cast<std::uint32_t>(std::atol(next().c_str()));
        else if (a == "--revive") revive = true;
        else if (a == "--trace") trace = true;
        else if (a == "--pads") usePads = true;
        else if (a == "--shot") shot = next();
        else if (a == "--png") {
            std::string png = next();
            shots.emplace_back(png, std::atol(next().c_str()));
        }
        else if (a == "--jump") jumps.insert(std::atol(next().c_str()));
        else {
            std::fprintf(stderr, "usage: replay_solver --level N --out FILE [--revive] "
                                 "[--assets DIR] [--seed N] [--trace [--pads]] [--jump FRAME]...\n");
            return 2;
        }
    }
    if (!shot.empty()) {
        // Pictures of a recording in play: replay_solver --shot FILE.json PNG FRAME ...
        InputRecording r;
        ReplayMeta meta;
        std::string error;
        if (!InputRecording::Load(shot, r, error) || !ReplayMeta::FromJson(r.meta, meta, error)) {
            std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
            return 2;
        }
        Log::SetConsole(false);
        ReplaySessionOptions options;
        options.assetsDir = assets;
        ReplaySession session(r, meta, options);
        if (!session.Start(error)) return 2;
        for (auto& [png, frame] : shots) {
            while (session.frame() < frame && session.Step()) {
            }
            if (!desktop::DesktopRunner::RenderToFile(session.engine(), png, 0, 1280, 720, nullptr,
                                                      "", error)) {
                std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
                return 1;
            }
            std::printf("replay_solver: frame %ld of %s -> %s\n", session.frame(),
                        shot.string().c_str(), png.c_str());
        }
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "replay_solver: --out FILE is needed\n");
        return 2;
    }
    Log::SetConsole(false);
    Solver solver(assets, level, seed, revive);
    if (trace) {
        solver.m_trace = true;
        solver.m_usePads = usePads;
        solver.Run(jumps);
        return 0;
    }
    // A replay that is thrown by a pad shows the pad at work: search with the run waiting on
    // pads first, and without when that finds no win a pad throws.
    std::set<long> given = jumps;
    solver.m_usePads = true;
    auto found = solver.Solve(jumps);
    if (!found || !found->padLaunch) {
        std::set<long> plain = given;
        solver.m_usePads = false;
        auto other = solver.Solve(plain);
        if (other && (!found || other->padLaunch || other->end < found->end)) {
            found = other;
            jumps = plain;
        }
    }
    if (!found) {
        std::fprintf(stderr, "replay_solver: no winning inputs found for level %d\n", level);
        return 1;
    }
    InputRecording r;
    r.frames = found->end;
    r.events = found->events;
    nlohmann::json expect = {{"scene", "GamePlay"}, {"level", level}, {"result", "won"}};
    if (revive) {
        expect["revives"] = found->revives;
        expect["adsShown"] = {{"rewarded", 1}};
    }
    r.meta = ReplayMeta{"GamePlay", level, seed, expect}.ToJson();
    std::string error;
    if (!r.Save(out, error)) {
        std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
        return 1;
    }
    std::printf("replay_solver: level %d won after %ld frames with %zu jumps%s; wrote %s\n", level,
                found->end, jumps.size(), found->padLaunch ? ", thrown by a pad" : "",
                out.string().c_str());
    return 0;
}
