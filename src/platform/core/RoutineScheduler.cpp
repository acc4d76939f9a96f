/*
 * Runs coroutines across frames on behalf of the behaviours that own them. Starting a routine runs
 * it at once to its first wait, which Suspend records in the entry being resumed; each Step then
 * resumes the entries whose wait is over. Thread-local pointers give the awaitables that entry's
 * wait and the clock, so waits work only inside a resume. Stopping just marks an entry, and Step
 * erases marked ones when no resume is in progress.
 */
#include "platform/core/RoutineScheduler.hpp"

#include <algorithm>

#include "platform/core/Behaviour.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"

namespace lh {

namespace {
// Awaitables record their wait here; set around each resume (routines may start routines, so
// it is saved and restored).
thread_local detail::RoutineWait* t_currentWait = nullptr;
thread_local const TimeState* t_currentTime = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // seconds; absorbs float steps adding up to a wait
}  // namespace

namespace detail {

RoutineWait* CurrentWait() { return t_currentWait; }
double CurrentGameTime() { return t_currentTime ? t_currentTime->time : 0.0; }
double CurrentRealTime() { return t_currentTime ? t_currentTime->realtimeSinceStartup : 0.0; }
std::uint64_t CurrentFrame() { return t_currentTime ? t_currentTime->frameCount : 0; }

void Suspend(std::coroutine_handle<> h, WaitKind kind, double until,
             std::function<bool()> condition) {
    RoutineWait* w = t_currentWait;
    if (!w) {
        Log::Error("a routine waited outside StartCoroutine; it will not resume");
        return;
    }
    w->kind = kind;
    w->until = until;
    w->condition = std::move(condition);
    // In nested routines this is the innermost child's frame, not the root, so the next resume
    // goes straight into the child.
    w->resume = h;
    w->frame = CurrentFrame();
}

}  // namespace detail

RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->owner = Ref<Behaviour>(&owner);
    // A plain address that StopAll compares with, beside the weak reference that tells whether the
    // owner still lives.
    entry->ownerKey = &owner;
    entry->root = std::move(routine);
    entry->wait.resume = entry->root.Handle();
    // The entry is on the heap, so this reference survives m_entries growing when the routine
    // starts others.
    Entry& e = *entry;
    m_entries.push_back(std::move(entry));
    Resume(e);
    return RoutineHandle{e.id};
}

void RoutineScheduler::Resume(Entry& e) {
    auto* savedWait = t_currentWait;
    auto* savedTime = t_currentTime;
    t_currentWait = &e.wait;
    t_currentTime = &m_time;
    e.running = true;
    ++m_depth;
    std::coroutine_handle<> h = e.wait.resume;
    e.wait.kind = detail::WaitKind::None;
    // Cleared before resuming, so that an empty handle afterwards shows that no wait of ours was
    // recorded.
    e.wait.resume = {};
    h.resume();
    --m_depth;
    e.running = false;
    t_currentWait = savedWait;
    t_currentTime = savedTime;
    if (e.root.Done()) {
        // The promise stores what the body threw instead of letting it out of resume(), so the
        // restoring lines above have run by now. A child's exception arrives here too, rethrown in
        // its parent by co_await, unless the parent catches it.
        if (auto err = e.root.Handle().promise().error) LogThrown(e, err, "");
        e.stopped = true;
    } else if (!e.wait.resume) {
        // Suspended on something other than our waits (a foreign awaitable): it can never be
        // resumed, so it ends here rather than leaking.
        e.stopped = true;
    }
    // A routine stopped from within its own body was only marked; its frame can be destroyed now
    // that control has left it.
    if (e.stopped) e.root = Routine();
}

void RoutineScheduler::LogThrown(const Entry& e, std::exception_ptr error, const char* where) {
    std::string who = e.owner ? "\"" + e.owner->gameObject().Path() + "\"" : "a removed object";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Exception("routine of " + who + " threw" + where + ": " + ex.what());
    } catch (...) {
        Log::Exception("routine of " + who + " threw a non-standard exception" + where);
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : m_entries)
        if (e->id == handle.id && !e->stopped) {
            e->stopped = true;
            if (!e->running) e->root = Routine();
        }
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    for (auto& e : m_entries)
        if (e->ownerKey == &owner && !e->stopped) {
            e->stopped = true;
            if (!e->running) e->root = Routine();
        }
}

bool RoutineScheduler::Due(const Entry& e) const {
    switch (e.wait.kind) {
        case detail::WaitKind::NextFrame:
            // A wait begun in frame 10 is not due if Step runs again in frame 10, but is in frame
            // 11.
            return m_time.frameCount > e.wait.frame;
        case detail::WaitKind::GameSeconds:
            // With a wait ending at 1.2, a clock of 1.1999995 already counts, as adding 0.000001
            // passes 1.2; without the margin it would cost another frame.
            return m_time.time + kTimeEpsilon >= e.wait.until;
        case detail::WaitKind::RealSeconds:
            return m_time.realtimeSinceStartup + kTimeEpsilon >= e.wait.until;
        case detail::WaitKind::Until:
            // WaitUntil tested its condition before suspending, so it is not asked again in that
            // same frame.
            return m_time.frameCount > e.wait.frame && e.wait.condition && e.wait.condition();
        case detail::WaitKind::None:
            // Resume sets this kind while a routine runs, so a nested Step does not re-enter it.
            return false;
    }
    return false;
}

void RoutineScheduler::Step() {
    // Routines started during the loop land beyond n; they have already run to their first wait
    // and are first checked in the next Step.
    std::size_t n = m_entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *m_entries[i];
        if (e.stopped) continue;
        if (!e.owner) {  // the owner was destroyed without telling us
            e.stopped = true;
            e.root = Routine();
            continue;
        }
        bool due = false;
        try {
            due = Due(e);
        } catch (...) {
            // A wait condition that throws ends its routine, as a throw inside the body would.
            LogThrown(e, std::current_exception(), " in its wait condition");
            e.stopped = true;
            e.root = Routine();
            continue;
        }
        if (due) Resume(e);
    }
    // A nested Step must not erase entries, since the outer loop still uses its indices and
    // references.
    if (m_depth == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
}

// Skips stopped entries, which stay in the list until Compact runs.
std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(
        m_entries.begin(), m_entries.end(), [](auto& e) { return !e->stopped; }));
}

}  // namespace lh
