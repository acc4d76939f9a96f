/*
 * Keeps each running tween as a shared state and advances it from a hook in the engine's timer
 * phase. Add makes the state, Step moves it along, and both natural ends and kills go through
 * Finish, which clears the active flag before it runs the completion. Finished states may stay
 * listed until the next sweep, so code that walks the list checks that flag.
 */
#include "platform/tween/TweenManager.hpp"

#include <algorithm>

namespace lh {

namespace {
// Destroy takes effect at the end of the frame; a tween must not touch or complete on a target
// the game already destroyed in the meantime.
bool TargetGone(const TweenState& s) { return !s.target || s.target->IsDestroyPending(); }
}  // namespace

TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Of(Engine& engine) {
    TweenManager& m = engine.Service<TweenManager>();
    // m_engine doubles as the "already hooked" mark; a second hook would advance the tweens twice
    // a frame.
    if (!m.m_engine) {
        m.m_engine = &engine;
        m.m_hook = engine.AddPhaseHook(FramePhase::Timers,
                                       [&m, &engine] { m.Step(engine.time().deltaTime); });
    }
    return m;
}

std::shared_ptr<TweenState> TweenManager::Add(GameObject& target, float duration) {
    auto state = std::make_shared<TweenState>();
    state->target = Ref<GameObject>(&target);
    state->duration = std::max(0.0f, duration);
    m_tweens.push_back(state);
    return state;
}

void TweenManager::Finish(TweenState& s, bool runCompletion) {
    if (!s.active) return;
    if (runCompletion && !TargetGone(s)) {
        // A tween killed during its delay has not read its start value yet, so that happens before
        // the jump to the end.
        if (!s.begun && s.begin) s.begin();
        if (s.apply) s.apply(1.0f);
    }
    s.active = false;
    // Moved out first, so a completion that kills its own tween cannot run twice. The target is
    // tested again because apply may have destroyed it.
    auto done = std::move(s.onComplete);
    s.onComplete = nullptr;
    if (runCompletion && !TargetGone(s) && done) done();
}

void TweenManager::Step(float dt) {
    // Completions may start tweens or kill them: walk a copy of what runs now.
    auto running = m_tweens;
    for (auto& sp : running) {
        TweenState& s = *sp;
        if (!s.active) continue;
        if (TargetGone(s)) {  // destroyed target: end without completing
            s.active = false;
            continue;
        }
        s.elapsed += dt;
        if (s.elapsed + 1e-6f < s.delay) continue;
        if (!s.begun) {
            s.begun = true;
            if (s.begin) s.begin();
        }
        // With delay 0.5, duration 2 and elapsed 1.5, t is 0.5. A zero duration ends at once
        // instead of dividing by zero.
        float t = s.duration <= 0 ? 1.0f : std::min(1.0f, (s.elapsed - s.delay) / s.duration);
        if (t >= 1.0f - 1e-6f) {
            Finish(s, true);
        } else if (s.apply) {
            s.apply(EaseValue(s.ease, std::max(0.0f, t)));
        }
    }
    std::erase_if(m_tweens, [](auto& s) { return !s->active; });
}

int TweenManager::KillAll(bool complete) {
    // Tweens started by completions land in the emptied list and survive.
    auto all = std::move(m_tweens);
    m_tweens.clear();
    int n = 0;
    for (auto& s : all)
        if (s->active) {
            Finish(*s, complete);
            ++n;
        }
    return n;
}

int TweenManager::Kill(const GameObject& target, bool complete) {
    int n = 0;
    auto all = m_tweens;
    for (auto& s : all)
        if (s->active && s->target.Get() == &target) {
            Finish(*s, complete);
            ++n;
        }
    std::erase_if(m_tweens, [](auto& s) { return !s->active; });
    return n;
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(
        std::count_if(m_tweens.begin(), m_tweens.end(), [](auto& s) { return s->active; }));
}

}  // namespace lh
