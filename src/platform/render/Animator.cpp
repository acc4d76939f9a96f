/*
 * Plays the states of a controller by sampling the current clip and writing the values into the
 * object and its children. Bind resolves curves to targets and remembers their initial values;
 * Enter selects a state, whose time stands still until StartClock ties it to the animation clock
 * of RenderWorld. From then on the time is computed from that clock on demand. Eager animators are
 * posed in Step, while lazy ones, which change only colours and sprites, wait for PoseNow and are
 * posed at most once per step. A changed controller is noticed by EnsureBound, which has to run
 * before the bound states are used.
 */
#include "platform/render/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

namespace {
bool NeedsRenderer(AnimatedProperty p) {
    return p == AnimatedProperty::Color || p == AnimatedProperty::Sprite;
}

// World units from the pivot to the farthest corner of the sprite.
float ReachOf(const Sprite* sprite) {
    if (!sprite) return 0;
    Vector2 size = sprite->worldSize(), pivot = sprite->pivot();
    // The pivot is a fraction of the size, so the longer side of each axis counts: size 2 x 1 with
    // pivot (0.5, 0) gives (1, 1), a reach of about 1.41.
    Vector2 far{std::max(pivot.x, 1 - pivot.x) * size.x, std::max(pivot.y, 1 - pivot.y) * size.y};
    return far.Magnitude();
}
}  // namespace

void Animator::Awake() {
    // Binding comes first so that m_lazy is settled when the animator is added to RenderWorld.
    EnsureBound();
    RenderWorld::Of(engine()).Add(*this);
}

void Animator::OnEnable() {
    if (!EnsureBound()) return;
    if (!keepAnimatorStateOnDisable || !m_hasState) {
        Enter(DefaultIndex(), 0);
    } else {
        // A kept state whose clock has not started is announced again and still begins at its
        // entry time.
        if (m_justEntered) {
            RenderWorld::Of(engine()).NoteEntered(*this);
        } else {
            // Resumes from the time frozen in m_time. Rebasing on the present clock leaves out the
            // disabled period: frozen at 0.3, the time is 0.4 once the clock has moved on by 0.1
            // at speed 1.
            m_running = true;
            m_baseClock = m_lastClock = RenderWorld::Of(engine()).AnimationClock();
            m_runSpeed = speed;
        }
    }
}

void Animator::OnDisable() {
    if (!m_hasState) return;
    // What shows from now on is the pose of the last step it was live for.
    if (!m_justEntered) PoseIfStale();
    // Has to be read while m_running is still true; afterwards CurrentTime returns m_time alone
    // and the time played since m_baseClock would be lost.
    m_time = CurrentTime();
    m_running = false;
}

// Needs a bound controller whose DefaultState refers to an element of states(), since the index is
// a pointer difference.
std::size_t Animator::DefaultIndex() const {
    return static_cast<std::size_t>(&m_bound->DefaultState() - m_bound->states().data());
}

bool Animator::EnsureBound() {
    if (controller != m_bound) {
        // The old initial values go back before Bind reads new ones; otherwise the last pose of
        // the old controller would be taken for the initial look.
        Restore();
        m_bound = controller;
        Bind();
        // Cleared before Enter, which would otherwise try to pose the old state index against the
        // new controller.
        m_hasState = false;
        Classify();
        if (m_bound) Enter(DefaultIndex(), 0);
    }
    return m_bound != nullptr;
}

void Animator::Classify() {
    // Lazy needs at least one binding, and one transform property is enough to make the animator
    // eager.
    bool lazy = m_bound && !m_bindings.empty();
    m_reach = 0;
    for (const Binding& b : m_bindings) {
        if (!NeedsRenderer(b.property)) lazy = false;
        if (const SpriteRenderer* r = b.renderer.Get())
            m_reach = std::max(m_reach, ReachOf(r->sprite.get()));
        m_reach = std::max(m_reach, ReachOf(b.initial.sprite.get()));
    }
    // A lazy animator may be showing an outdated sprite when its visibility is tested, so the
    // reach covers the sprites of every state, not just the current one.
    if (lazy)
        for (const AnimatorState& state : m_bound->states())
            if (state.clip)
                for (const AnimationCurve& curve : state.clip->curves())
                    for (const AnimationKey& key : curve.keys)
                        m_reach = std::max(m_reach, ReachOf(key.sprite.get()));
    if (lazy == m_lazy) return;
    m_lazy = lazy;
    // Adds the animator again only if it is already listed, because its laziness has just changed.
    if (m_listedEager || m_listedLazy) RenderWorld::Of(engine()).Add(*this);
}

// States share one binding per path and property. m_curveBindings has a row per state and an entry
// per curve, giving the index into m_bindings, so two states animating the same colour use the
// same initial value.
void Animator::Bind() {
    m_bindings.clear();
    m_curveBindings.clear();
    if (!m_bound) return;
    for (const AnimatorState& state : m_bound->states()) {
        // The row is added even for a state without a clip, to keep row numbers equal to state
        // indices.
        auto& row = m_curveBindings.emplace_back();
        if (!state.clip) continue;
        for (const AnimationCurve& curve : state.clip->curves()) {
            int index = -1;
            for (std::size_t i = 0; i < m_bindings.size(); ++i)
                if (m_bindings[i].path == curve.path && m_bindings[i].property == curve.property)
                    index = static_cast<int>(i);
            if (index < 0) {
                Binding b{curve.path, curve.property, {}, {}, {}};
                GameObject* target =
                    curve.path.empty() ? &gameObject() : gameObject().FindChild(curve.path);
                std::string what = "Animator on \"" + gameObject().Path() + "\": clip \"" +
                                   state.clip->name() + "\" animates the " +
                                   AnimatedPropertyName(curve.property) + " of \"" + curve.path +
                                   "\"";
                if (!target) {
                    Log::Error(what + ", which is not a child of the animated object");
                } else if (NeedsRenderer(curve.property) &&
                           !target->GetComponent<SpriteRenderer>()) {
                    Log::Error(what + ", which has no SpriteRenderer");
                } else {
                    b.object = Ref<GameObject>(target);
                    b.renderer = Ref<SpriteRenderer>(target->GetComponent<SpriteRenderer>());
                    ReadValue(b);
                }
                // A target that failed is stored too, with empty references: writes to it do
                // nothing, and further curves with the same path and property don't log the error
                // again.
                index = static_cast<int>(m_bindings.size());
                m_bindings.push_back(std::move(b));
            }
            row.push_back(index);
        }
    }
}

void Animator::ReadValue(Binding& b) const {
    GameObject* o = b.object.Get();
    if (!o) return;
    Transform& t = o->transform();
    switch (b.property) {
        case AnimatedProperty::Position: b.initial.vector = t.LocalPosition(); break;
        case AnimatedProperty::Rotation: b.initial.vector = t.LocalEulerAngles(); break;
        case AnimatedProperty::Scale: b.initial.vector = t.LocalScale(); break;
        case AnimatedProperty::Color:
            if (auto* r = b.renderer.Get()) b.initial.color = r->color;
            break;
        case AnimatedProperty::Sprite:
            if (auto* r = b.renderer.Get()) b.initial.sprite = r->sprite;
            break;
    }
}

void Animator::WriteValue(Binding& b, const AnimationKey& value) {
    GameObject* o = b.object.Get();
    if (!o) return;
    Transform& t = o->transform();
    switch (b.property) {
        case AnimatedProperty::Position: t.SetLocalPosition(value.vector); break;
        case AnimatedProperty::Rotation: t.SetLocalEulerAngles(value.vector); break;
        case AnimatedProperty::Scale: t.SetLocalScale(value.vector); break;
        case AnimatedProperty::Color:
            if (auto* r = b.renderer.Get()) r->color = value.color;
            break;
        case AnimatedProperty::Sprite:
            if (auto* r = b.renderer.Get()) r->sprite = value.sprite;
            break;
    }
}

void Animator::Restore() {
    for (Binding& b : m_bindings) WriteValue(b, b.initial);
}

// Makes a state current at the given time in seconds, even if it is already current. m_justEntered
// holds the time at that value until StartClock runs.
void Animator::Enter(std::size_t state, float time) {
    // Until the next step the pose of the old state shows, as it would have after a step.
    if (m_lazy && m_hasState && !m_justEntered && IsLive()) PoseIfStale();
    m_state = state;
    m_hasState = true;
    m_time = time;
    m_justEntered = true;
    m_running = false;
    // A value no step count is expected to reach, so the next pose counts as stale.
    m_posedStep = ~0ull;
    RenderWorld::Of(engine()).NoteEntered(*this);
}

const AnimatorState* Animator::FindOrReport(std::string_view stateName) {
    if (!EnsureBound()) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": Play(\"" + std::string(stateName) +
                   "\") without a controller");
        return nullptr;
    }
    // Looked up after EnsureBound, so the result belongs to the controller that callers subtract
    // states().data() from.
    const AnimatorState* s = m_bound->FindState(stateName);
    if (!s)
        Log::Error("Animator on \"" + gameObject().Path() + "\": no state \"" +
                   std::string(stateName) + "\" in controller \"" + m_bound->name() + "\"");
    return s;
}

void Animator::Play(std::string_view stateName) {
    const AnimatorState* s = FindOrReport(stateName);
    if (!s) return;
    auto index = static_cast<std::size_t>(s - m_bound->states().data());
    // Playing the current state again lets it run on instead of restarting it.
    if (m_hasState && index == m_state) return;
    Enter(index, 0);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": layer " + std::to_string(layer) +
                   " does not exist (an animator has layer 0 only)");
        return;
    }
    // Negative infinity means no start time was chosen, so a state already playing is left alone.
    // Other values restart it: 0.25 in a 0.4 second clip enters at 0.1, while NaN and positive
    // infinity enter at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0) return Play(stateName);
    const AnimatorState* s = FindOrReport(stateName);
    if (!s) return;
    float length = s->clip ? s->clip->length() : 0.0f;
    Enter(static_cast<std::size_t>(s - m_bound->states().data()),
          std::isfinite(normalizedTime) ? normalizedTime * length : 0.0f);
}

// Does what EnsureBound does on a change of controller, but unconditionally, so children are
// looked up again and play starts over in the default state.
void Animator::Rebind() {
    Restore();
    m_bound = controller;
    Bind();
    m_hasState = false;
    Classify();
    if (m_bound) Enter(DefaultIndex(), 0);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!m_bound || !m_hasState) return info;
    const AnimatorState& s = m_bound->states()[m_state];
    info.name = s.name;
    info.time = CurrentTime();
    if (s.clip) {
        info.length = s.clip->length();
        info.loop = s.clip->isLooping();
    }
    // Not wrapped: a looping 0.4 second clip after 1 second reports 2.5, two full rounds and a
    // half.
    info.normalizedTime = info.length > 0 ? info.time / info.length : 0.0f;
    return info;
}

bool Animator::HasState(std::string_view stateName) const {
    // Asks the assigned controller, which may not be bound yet.
    return controller && controller->FindState(stateName) != nullptr;
}

void Animator::Step(float dt) {
    if (!IsLive() || !EnsureBound() || !m_hasState || m_lazy) return;
    // RenderWorld starts the clock of what entered a state before it steps the rest.
    if (m_justEntered) StartClock(RenderWorld::Of(engine()).AnimationClock());
    // Marks this step as posed, so PoseIfStale does not repeat the work when the animator is
    // disabled in the same step.
    m_posedStep = RenderWorld::Of(engine()).AnimationSteps();
    NoteReading();
    ApplyPose();
}

float Animator::CurrentTime() const {
    if (!m_running) return m_time;
    const double clock = RenderWorld::Of(const_cast<Animator*>(this)->engine()).AnimationClock();
    const float stateSpeed = m_bound->states()[m_state].speed;
    // The clocks are subtracted as doubles before narrowing to float, which keeps small
    // differences exact when the clock is large.
    if (speed == m_runSpeed)
        return m_time + static_cast<float>(clock - m_baseClock) * m_runSpeed * stateSpeed;
    // A new speed counts from the last reading on.
    return m_time + static_cast<float>(m_lastClock - m_baseClock) * m_runSpeed * stateSpeed +
           static_cast<float>(clock - m_lastClock) * speed * stateSpeed;
}

// Must run at every pose, since m_lastClock decides from when a new speed applies. With base 10,
// last reading 12, clock 13 and speed going from 1 to 2, m_time gains 2 and the base moves to 12;
// CurrentTime then yields 2 + 1 * 2 = 4, as before the call.
void Animator::NoteReading() {
    if (!m_running) return;
    const double clock = RenderWorld::Of(engine()).AnimationClock();
    if (speed != m_runSpeed) {
        m_time += static_cast<float>(m_lastClock - m_baseClock) * m_runSpeed *
                  m_bound->states()[m_state].speed;
        m_baseClock = m_lastClock;
        m_runSpeed = speed;
    }
    m_lastClock = clock;
}

void Animator::StartClock(double clock) {
    m_justEntered = false;
    m_running = true;
    m_baseClock = m_lastClock = clock;
    m_runSpeed = speed;
    m_posedStep = ~0ull;
}

void Animator::PoseIfStale() {
    // A state just entered has no running clock yet, so the previous pose stays visible.
    if (!m_hasState || m_justEntered) return;
    const std::uint64_t step = RenderWorld::Of(engine()).AnimationSteps();
    if (m_posedStep == step) return;
    m_posedStep = step;
    NoteReading();
    ApplyPose();
}

void Animator::PoseNow() {
    if (!m_lazy || !IsLive()) return;
    if (controller != m_bound) {
        EnsureBound();
        return;  // entered anew: the next step shows the entry pose
    }
    PoseIfStale();
}

bool Animator::MayShowIn(Vector2 center, Vector2 half) const {
    for (const Binding& b : m_bindings) {
        const SpriteRenderer* r = b.renderer.Get();
        if (!r || !r->IsLive()) continue;
        const Affine& m = r->transform().LocalToWorld();
        // Takes the larger stretch of the two axes: a reach of 1.5 at scale 2 becomes 3, so with a
        // half width of 10 a pivot up to 13 from the centre passes horizontally.
        float scale =
            std::max(m.ApplyLinear({1, 0, 0}).Magnitude(), m.ApplyLinear({0, 1, 0}).Magnitude());
        float reach = m_reach * scale;
        if (std::fabs(m.t.x - center.x) <= half.x + reach &&
            std::fabs(m.t.y - center.y) <= half.y + reach)
            return true;
    }
    return false;
}

void Animator::ApplyPose() {
    const AnimatorState& s = m_bound->states()[m_state];
    m_written.assign(m_bindings.size(), 0);
    if (s.clip) {
        float t = s.clip->WrapTime(CurrentTime());
        const auto& curves = s.clip->curves();
        const auto& row = m_curveBindings[m_state];
        for (std::size_t i = 0; i < curves.size(); ++i) {
            int b = row[i];
            // If two curves of a clip share a binding, the first one wins.
            if (b < 0 || m_written[static_cast<std::size_t>(b)]) continue;
            WriteValue(m_bindings[static_cast<std::size_t>(b)],
                       AnimationClip::Sample(curves[i], t));
            m_written[static_cast<std::size_t>(b)] = 1;
        }
    }
    // Whatever this state does not animate returns to its initial value, so nothing set by an
    // earlier state lingers.
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (!m_written[i]) WriteValue(m_bindings[i], m_bindings[i].initial);
}

}  // namespace lh
