// Finds inputs that win a level, writes them as recordings for assets/replays/ and measures how
// hard each level is.
//
//   replay_solver --level N --out FILE [--revive] [--assets DIR] [--seed N] [--jobs N]
//   replay_solver --all [--levels A-B] [--revive-levels 2,10,18] [--figures FILE] [--jobs N]
//                 [--checkpoints-only]   (only the time of each recording's last checkpoint)
//                 [--figures-only]       (the figures of the recordings there; none rewritten)
//   replay_solver --level N --trace [--pads] [--rules] [--jump FRAME]...
//   replay_solver --shot FILE.json --png OUT.png FRAME ...
//
// The run button is held the whole time (the run goes on by itself after a ledge sequence or a
// pickup); the search adds short jump taps one at a time, each just before the point where the
// best attempt so far died, keeping the one that gets furthest, and drops the last one when
// none helps. The candidates of a round are tried from one saved state: the attempt is played
// to the earliest candidate and the process forked there, one child per candidate. With
// --revive the first death is kept: the revive button is clicked, the rewarded ad runs on the
// simulators, the run button is pressed again and the search goes on after the revival. Every
// attempt runs through ReplaySession, and each recording is played once more from the start
// before it is written, so what it finds is what --replay plays.
//
// Levels are numbered from 1 on the command line of --all and in the figures (as the player
// sees them) and from 0 in --level, as in the recordings' meta.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AttemptRunner.hpp"
#include "ForkPool.hpp"
#include "app/CommandLine.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/desktop/DesktopRunner.hpp"
#include "platform/input/InputState.hpp"

namespace lh {
namespace {

constexpr long kReach = 150;   // frames before a death searched for a jump
constexpr long kWindow = 8;    // frames each way a winning input is shifted to measure its slack
constexpr int kRuleRevives = 10;  // deaths the rule-following player may revive from

struct Figures {
    int level = 0;  // from 1
    double seconds = 0;
    int jumps = 0, padWaits = 0;
    // Of the tightest input as a player has it: a shift counts when the level is won with the
    // later inputs kept at their frames or moved with it (see Slack); -1: no inputs.
    long slack = -1, slackEarlier = 0, slackLater = 0;
    int slackJump = 0;  // which jump that is, from 1
    // The same with every other input kept at its frame only.
    long slackHeld = -1, slackHeldEarlier = 0, slackHeldLater = 0;
    int ruleDeaths = 0;
    bool ruleWon = false;
    double lastCheckpoint = -1;  // seconds into the winning run of the last checkpoint touched
};

// Seconds into a recording at which the character touches its last checkpoint; -1 for none.
double LastCheckpointSeconds(const std::filesystem::path& assets, const std::filesystem::path& file) {
    InputRecording r;
    ReplayMeta meta;
    std::string error;
    if (!InputRecording::Load(file, r, error) || !ReplayMeta::FromJson(r.meta, meta, error)) {
        std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
        return -1;
    }
    ReplaySessionOptions options;
    options.assetsDir = assets;
    ReplaySession session(r, meta, options);
    if (!session.Start(error)) return -1;
    long last = -1;
    Vector3 seen;
    bool had = false;
    while (session.Step()) {
        const GameManager& game = GameManager::Instance();
        if (game.HasCheckpoint && (!had || !(game.CheckpointPos == seen))) last = session.frame();
        had = game.HasCheckpoint;
        seen = game.CheckpointPos;
    }
    return last < 0 ? -1 : static_cast<double>(last) / 60.0;
}

class Solver {
public:
    Solver(std::filesystem::path assets, int level, std::uint32_t seed, const ForkPool& pool)
        : m_assets(std::move(assets)), m_level(level), m_seed(seed), m_pool(pool) {}

    std::unique_ptr<AttemptRunner> Begin(const Plan& plan) const {
        auto r = std::make_unique<AttemptRunner>(m_assets, m_level, m_seed, plan);
        std::string error;
        if (!r->Start(error)) {
            std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
            std::exit(2);
        }
        return r;
    }

    Outcome Run(const Plan& plan) const { return Begin(plan)->Finish(); }

    static bool Better(const Outcome& a, const Outcome& b) {
        if (a.failed != b.failed) return !a.failed;
        if (a.won != b.won) return a.won;
        if (a.won && a.padLaunch != b.padLaunch) return a.padLaunch;
        if (a.won) return a.end < b.end;
        if (a.maxX > b.maxX + 0.05f) return true;
        if (a.maxX < b.maxX - 0.05f) return false;
        return a.end > b.end;
    }

    // Of the candidates that do better than `current`, those about as good as the best of them,
    // and of these the middle one of the longest run of neighbours: a jump with room either side
    // rather than one that works at a single frame (such as a jump out of a pit the character
    // fell into, which a frame either way turns into a death).
    static std::optional<std::size_t> Widest(const std::vector<Outcome>& results,
                                             const Outcome& current) {
        std::optional<std::size_t> top;
        for (std::size_t i = 0; i < results.size(); ++i)
            if (Better(results[i], top ? results[*top] : current)) top = i;
        if (!top) return std::nullopt;
        const Outcome& best = results[*top];
        auto good = [&](const Outcome& r) {
            if (!Better(r, current)) return false;
            if (best.won) return r.won && r.padLaunch == best.padLaunch;
            return !r.won && r.maxX >= best.maxX - 0.3f;
        };
        std::size_t runStart = 0, bestStart = *top, bestLength = 0;
        for (std::size_t i = 0; i <= results.size(); ++i) {
            if (i < results.size() && good(results[i])) continue;
            if (i - runStart > bestLength) {
                bestLength = i - runStart;
                bestStart = runStart;
            }
            runStart = i + 1;
        }
        return bestLength ? bestStart + bestLength / 2 : *top;
    }

    // Jumps added one at a time before each death, from a state saved at the earliest candidate.
    std::optional<Outcome> Solve(Plan& plan) const {
        Outcome best = Run(plan);
        std::set<std::set<long>> tried{plan.jumps};
        for (int round = 0; round < 400 && !best.won; ++round) {
            const long death = best.death >= 0 ? best.death : best.end;
            std::printf("  level %d round %d: %zu jumps, got to x %.2f, stopped at frame %ld\n",
                        m_level + 1, round, plan.jumps.size(), best.maxX, death);
            std::vector<long> candidates;
            const long low = std::max({2L, death - kReach, best.resumed + 1});
            for (long t = death - 2; t >= low; t -= 2) {
                bool clash = false;
                for (long j : plan.jumps)
                    if (std::labs(j - t) <= AttemptRunner::kJumpHold + 1) clash = true;
                if (!clash) candidates.push_back(t);
            }
            std::optional<std::size_t> pick;
            Outcome pickOutcome = best;
            if (!candidates.empty()) {
                auto base = Begin(plan);
                base->RunTo(candidates.back());
                auto results = m_pool.Map(static_cast<int>(candidates.size()), [&](int i) {
                    base->plan().jumps.insert(candidates[static_cast<std::size_t>(i)]);
                    return base->Finish();
                });
                pick = Widest(results, best);
                if (pick) pickOutcome = results[*pick];
            }
            if (!pick) {
                // No single jump helps: drop the last jump before the death and try again.
                auto it = plan.jumps.lower_bound(death);
                if (it == plan.jumps.begin()) return std::nullopt;
                plan.jumps.erase(std::prev(it));
                if (!tried.insert(plan.jumps).second) return std::nullopt;  // going round
                best = Run(plan);
                continue;
            }
            plan.jumps.insert(candidates[*pick]);
            tried.insert(plan.jumps);
            best = pickOutcome;
        }
        if (!best.won) return std::nullopt;
        return best;
    }

    // A recording that shows a pad at work if one can: the run first waits on pads, and runs
    // straight over them when that finds no win a pad throws.
    std::optional<Outcome> Search(Plan& plan) const {
        Plan padded = plan;
        padded.usePads = true;
        auto found = Solve(padded);
        if (found && found->padLaunch) {
            plan = padded;
            return found;
        }
        Plan plain = plan;
        plain.usePads = false;
        auto other = Solve(plain);
        if (other && (!found || other->end < found->end)) {
            plan = plain;
            return other;
        }
        if (found) plan = padded;
        return found;
    }

    // Which shifts d of jump k, -kWindow..kWindow (index d + kWindow), still win: with
    // `follow` every later jump moves by d too, else the other jumps keep their frames.
    std::vector<bool> Wins(const Plan& plan, const std::vector<long>& jumps, std::size_t k,
                           bool follow) const {
        Plan base = plan;
        base.jumps.clear();
        for (std::size_t j = 0; j < jumps.size(); ++j)
            if (j < k || (j > k && !follow)) base.jumps.insert(jumps[j]);
        std::vector<long> shifts;
        for (long d = -kWindow; d <= kWindow; ++d) {
            const long t = jumps[k] + d;
            bool clash = d == 0 || t < 2;
            // Moved with it, the later jumps keep their spacing and cannot clash.
            for (long j : base.jumps)
                if (std::labs(j - t) <= AttemptRunner::kJumpHold + 1) clash = true;
            if (!clash) shifts.push_back(d);
        }
        std::vector<bool> wins(2 * kWindow + 1, false);
        wins[kWindow] = true;
        if (shifts.empty()) return wins;
        auto runner = Begin(base);
        runner->RunTo(jumps[k] + shifts.front());
        auto results = m_pool.Map(static_cast<int>(shifts.size()), [&](int i) {
            const long d = shifts[static_cast<std::size_t>(i)];
            for (std::size_t j = k; j < (follow ? jumps.size() : k + 1); ++j)
                runner->plan().jumps.insert(jumps[j] + d);
            return runner->Finish();
        });
        for (std::size_t i = 0; i < shifts.size(); ++i)
            wins[static_cast<std::size_t>(shifts[i] + kWindow)] = results[i].won;
        return wins;
    }

    // Frames earlier and later than the recorded one that win without a gap.
    static std::pair<long, long> Around(const std::vector<bool>& wins) {
        long earlier = 0, later = 0;
        while (earlier < kWindow && wins[static_cast<std::size_t>(kWindow - earlier - 1)]) ++earlier;
        while (later < kWindow && wins[static_cast<std::size_t>(kWindow + later + 1)]) ++later;
        return {earlier, later};
    }

    // The timing window of each jump of a winning plan, up to kWindow frames either way, and
    // of the tightest one into `fig`. Held: the other jumps keep their frames, which is where a
    // player jumps while the run goes on at its pace, but not after a jump that lands on a step
    // or starts a climb sooner or later, where a player moves the rest by as much. So a shift
    // counts for the player's figure when it wins either way, with the later jumps held or
    // moved with it. With `centre` each jump first moves to the middle of its held window (the
    // search keeps the first jump that works, often at the edge of its window, and a recording
    // with room either side survives small changes of timing), and only that is measured.
    void Slack(Plan& plan, Figures& fig, bool centre) const {
        std::vector<long> jumps(plan.jumps.begin(), plan.jumps.end());
        fig.slack = fig.slackHeld = -1;
        for (std::size_t k = 0; k < jumps.size(); ++k) {
            std::vector<bool> held = Wins(plan, jumps, k, false);
            auto [earlier, later] = Around(held);
            if (centre && later != earlier) {
                const long move = (later - earlier) / 2;
                plan.jumps.erase(jumps[k]);
                jumps[k] += move;
                plan.jumps.insert(jumps[k]);
                earlier += move;
                later -= move;
            }
            if (fig.slackHeld < 0 || earlier + later < fig.slackHeld) {
                fig.slackHeld = earlier + later;
                fig.slackHeldEarlier = earlier;
                fig.slackHeldLater = later;
            }
            if (centre) continue;
            std::vector<bool> either = Wins(plan, jumps, k, true);
            for (std::size_t i = 0; i < either.size(); ++i) either[i] = either[i] || held[i];
            const auto [e, l] = Around(either);
            // Of equal windows the last: an earlier jump moved with the rest shares the
            // window of a tight jump after it.
            if (fig.slack < 0 || e + l <= fig.slack) {
                fig.slack = e + l;
                fig.slackEarlier = e;
                fig.slackLater = l;
                fig.slackJump = static_cast<int>(k) + 1;
            }
        }
    }

    // The plan a recording of this level was made from: its jump taps, and pad stops or not,
    // whichever plays the very same events. Nullopt, with `error`, when neither does.
    std::optional<std::pair<Plan, Outcome>> PlanOf(const std::filesystem::path& file,
                                                   std::string& error) const {
        InputRecording r;
        if (!InputRecording::Load(file, r, error)) return std::nullopt;
        Plan plan;
        for (const RecordedEvent& ev : r.events)
            if (ev.kind == RecordedEvent::Kind::ActionDown && ev.action == InputState::kActionJump)
                plan.jumps.insert(ev.frame);
        for (bool pads : {true, false}) {
            plan.usePads = pads;
            auto runner = Begin(plan);
            const Outcome o = runner->Finish();
            const auto& events = runner->events();
            const bool same = events.size() == r.events.size() &&
                std::equal(events.begin(), events.end(), r.events.begin(),
                           [](const RecordedEvent& a, const RecordedEvent& b) {
                               return a.kind == b.kind && a.frame == b.frame && a.action == b.action;
                           });
            if (o.won && same) return std::make_pair(plan, o);
        }
        error = file.string() + " is not what the solver's jumps and pad stops play (edited by hand?)";
        return std::nullopt;
    }

    // The plain player: holds run, jumps by the fixed rules, revives after each death.
    void Rules(Figures& fig) const {
        Plan plan;
        plan.rules = true;
        plan.usePads = true;
        plan.revives = kRuleRevives;
        Outcome o = Run(plan);
        fig.ruleDeaths = o.deaths;
        fig.ruleWon = o.won;
    }

    // Plays the plan from the start and writes it; then plays the file as --replay does.
    bool Record(const Plan& plan, bool revive, const std::filesystem::path& out) const {
        auto runner = Begin(plan);
        const Outcome& o = runner->Finish();
        if (!o.won || (revive && o.revives != 1)) {
            std::fprintf(stderr, "replay_solver: level %d: the plan did not hold when played again\n",
                         m_level + 1);
            return false;
        }
        InputRecording r;
        r.frames = o.end;
        r.events = runner->events();
        nlohmann::json expect = {{"scene", "GamePlay"}, {"level", m_level}, {"result", "won"}};
        if (revive) {
            expect["revives"] = o.revives;
            expect["adsShown"] = {{"rewarded", 1}};
        }
        r.meta = ReplayMeta{"GamePlay", m_level, m_seed, expect}.ToJson();
        std::string error;
        if (!r.Save(out, error)) {
            std::fprintf(stderr, "replay_solver: %s\n", error.c_str());
            return false;
        }
        CommandLine cl;
        cl.replay = out;
        if (RunReplay(cl, m_assets) != 0) {
            std::fprintf(stderr, "replay_solver: %s does not win when played\n", out.string().c_str());
            return false;
        }
        std::printf("replay_solver: level %d won after %ld frames with %zu jumps%s%s; wrote %s\n",
                    m_level + 1, o.end, plan.jumps.size(), o.padLaunch ? ", thrown by a pad" : "",
                    revive ? ", revived once" : "", out.string().c_str());
        return true;
    }

private:
    std::filesystem::path m_assets;
    int m_level;
    std::uint32_t m_seed;
    const ForkPool& m_pool;
};

// The levels shipped: level1.tmj, level2.tmj ... without a gap.
int CountLevels(const std::filesystem::path& assets) {
    int n = 0;
    while (std::filesystem::exists(assets / "levels" / ("level" + std::to_string(n + 1) + ".tmj"))) ++n;
    return n;
}

nlohmann::json ToJson(const Figures& f) {
    return {{"level", f.level},        {"seconds", std::round(f.seconds * 10) / 10},
            {"jumps", f.jumps},        {"padWaits", f.padWaits},
            {"slack", f.slack},        {"slackEarlier", f.slackEarlier},
            {"slackLater", f.slackLater}, {"slackJump", f.slackJump},
            {"slackHeld", f.slackHeld},  {"slackHeldEarlier", f.slackHeldEarlier},
            {"slackHeldLater", f.slackHeldLater}, {"ruleDeaths", f.ruleDeaths},
            {"ruleWon", f.ruleWon}, {"lastCheckpoint", std::round(f.lastCheckpoint * 10) / 10}};
}

std::set<int> ParseList(const std::string& text) {
    std::set<int> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t comma = text.find(',', at);
        std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        std::size_t dash = part.find('-');
        int a = std::atoi(part.c_str());
        int b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
        for (int i = a; i <= b; ++i) out.insert(i);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

int All(const std::filesystem::path& assets, std::uint32_t seed, const ForkPool& pool,
        std::set<int> levels, const std::set<int>& reviveLevels,
        const std::filesystem::path& figuresFile, bool checkpointsOnly, bool figuresOnly) {
    const int count = CountLevels(assets);
    if (levels.empty())
        for (int i = 1; i <= count; ++i) levels.insert(i);
    nlohmann::json figures = nlohmann::json::object();
    if (std::ifstream in(figuresFile); in) figures = nlohmann::json::parse(in, nullptr, false);
    if (!figures.is_object() || !figures.contains("levels") || !figures["levels"].is_array())
        figures = {{"levels", nlohmann::json::array()}};
    int failures = 0;
    for (int n : levels) {
        if (n < 1 || n > count) {
            std::fprintf(stderr, "replay_solver: there is no level %d (1 to %d)\n", n, count);
            return 2;
        }
        if (checkpointsOnly) {
            // Only the last checkpoint's time, from the recording that is there.
            for (auto& f : figures["levels"])
                if (f.value("level", 0) == n)
                    f["lastCheckpoint"] = std::round(LastCheckpointSeconds(
                        assets, assets / "replays" / ("level" + std::to_string(n) + ".json")) * 10) / 10;
            continue;
        }
        Solver solver(assets, n - 1, seed, pool);
        const auto replays = assets / "replays";
        const auto recording = replays / ("level" + std::to_string(n) + ".json");
        Plan plan;
        std::optional<Outcome> found;
        Figures fig;
        if (figuresOnly) {
            // The figures of the recording there, which stays as it is.
            std::string error;
            auto known = solver.PlanOf(recording, error);
            if (!known) {
                std::fprintf(stderr, "replay_solver: level %d: %s\n", n, error.c_str());
                ++failures;
                continue;
            }
            plan = known->first;
            found = known->second;
            solver.Slack(plan, fig, false);
        } else {
            found = solver.Search(plan);
            if (found) {
                // Centred once, then measured: a move of one jump can shift the windows of
                // later ones, so the figures come from a second pass over the centred plan.
                solver.Slack(plan, fig, true);
                solver.Slack(plan, fig, false);
                found = solver.Run(plan);
            }
        }
        if (!found || !found->won ||
            (!figuresOnly && !solver.Record(plan, false, recording))) {
            std::fprintf(stderr, "replay_solver: no winning inputs found for level %d\n", n);
            ++failures;
            continue;
        }
        fig.level = n;
        fig.seconds = static_cast<double>(found->end - AttemptRunner::kTail) / 60.0;
        fig.jumps = static_cast<int>(plan.jumps.size());
        fig.padWaits = found->padWaits;
        fig.lastCheckpoint = LastCheckpointSeconds(assets, recording);
        solver.Rules(fig);
        std::printf("replay_solver: level %d: %.1f s, %d jumps, %d pad waits, slack %ld (-%ld/+%ld, "
                    "jump %d), with the rest held %ld, rule-following player died %d times%s\n",
                    n, fig.seconds, fig.jumps, fig.padWaits, fig.slack, fig.slackEarlier,
                    fig.slackLater, fig.slackJump, fig.slackHeld, fig.ruleDeaths,
                    fig.ruleWon ? " and won" : " without winning");
        auto& list = figures["levels"];
        for (auto it = list.begin(); it != list.end();)
            it = (*it).value("level", 0) == n ? list.erase(it) : it + 1;
        list.push_back(ToJson(fig));
        std::sort(list.begin(), list.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return a.value("level", 0) < b.value("level", 0);
        });
        if (!figuresFile.empty()) std::ofstream(figuresFile) << figures.dump(1) << "\n";
        if (reviveLevels.contains(n) && !figuresOnly) {
            Plan revive;
            revive.revives = 1;
            if (!solver.Search(revive) ||
                !solver.Record(revive, true, replays / ("level" + std::to_string(n) + "_revive.json"))) {
                std::fprintf(stderr, "replay_solver: no revived win found for level %d\n", n);
                ++failures;
            }
        }
    }
    if (checkpointsOnly && !figuresFile.empty()) std::ofstream(figuresFile) << figures.dump(1) << "\n";
    return failures ? 1 : 0;
}

}  // namespace
}  // namespace lh

int main(int argc, char** argv) {
    using namespace lh;
    int level = 0;
    bool revive = false, trace = false, usePads = false, all = false, rules = false;
    bool checkpointsOnly = false, figuresOnly = false;
    std::uint32_t seed = 5489u;
    int jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::filesystem::path out, figures, assets = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
    std::set<long> jumps;
    std::set<int> levels, reviveLevels;
    std::filesystem::path shot;
    std::vector<std::pair<std::string, long>> shots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--level") level = std::atoi(next().c_str());
        else if (a == "--out") out = next();
        else if (a == "--assets") assets = next();
        else if (a == "--seed") seed = static_cast<std::uint32_t>(std::atol(next().c_str()));
        else if (a == "--jobs") jobs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--revive") revive = true;
        else if (a == "--all") all = true;
        else if (a == "--levels") levels = ParseList(next());
        else if (a == "--revive-levels") reviveLevels = ParseList(next());
        else if (a == "--figures") figures = next();
        else if (a == "--trace") trace = true;
        else if (a == "--pads") usePads = true;
        else if (a == "--rules") rules = true;
        else if (a == "--checkpoints-only") checkpointsOnly = true;
        else if (a == "--figures-only") figuresOnly = true;
        else if (a == "--shot") shot = next();
        else if (a == "--png") {
            std::string png = next();
            shots.emplace_back(png, std::atol(next().c_str()));
        }
        else if (a == "--jump") jumps.insert(std::atol(next().c_str()));
        else {
            std::fprintf(stderr,
                         "usage: replay_solver --level N --out FILE [--revive] [--jobs N]\n"
                         "       replay_solver --all [--levels A-B,C] [--revive-levels N,M] "
                         "[--figures FILE] [--jobs N] [--checkpoints-only | --figures-only]\n"
                         "       replay_solver --level N --trace [--pads] [--rules] [--jump FRAME]...\n"
                         "       replay_solver --shot FILE.json --png OUT.png FRAME ...\n"
                         "       (all take [--assets DIR] [--seed N])\n");
            return 2;
        }
    }
    if (!shot.empty()) {
        // Pictures of a recording in play: replay_solver --shot FILE.json --png PNG FRAME ...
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
    Log::SetConsole(false);
    ForkPool pool(jobs);
    if (all)
        return All(assets, seed, pool, levels, reviveLevels, figures, checkpointsOnly, figuresOnly);
    Solver solver(assets, level, seed, pool);
    if (trace) {
        Plan plan;
        plan.jumps = jumps;
        plan.usePads = usePads || rules;
        plan.rules = rules;
        plan.revives = rules ? 10 : 0;
        auto runner = solver.Begin(plan);
        runner->SetTrace(true);
        runner->Finish();
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "replay_solver: --out FILE is needed\n");
        return 2;
    }
    Plan plan;
    plan.jumps = jumps;
    plan.revives = revive ? 1 : 0;
    if (!solver.Search(plan) || !solver.Record(plan, revive, out)) {
        std::fprintf(stderr, "replay_solver: no winning inputs found for level %d\n", level);
        return 1;
    }
    return 0;
}
