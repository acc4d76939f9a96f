#include "platform/render/Animator.hpp"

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
}  // namespace

void Animator::Awake() {
    RenderWorld::Of(engine()).Add(*this);
    EnsureBound();
}

void Animator::OnEnable() {
    if (!EnsureBound()) return;
    if (!keepAnimatorStateOnDisable || !m_hasState) Enter(DefaultIndex(), 0);
}

std::size_t Animator::DefaultIndex() const {
    return static_cast<std::size_t>(&m_bound->DefaultState() - m_bound->states().data());
}

bool Animator::EnsureBound() {
    if (controller != m_bound) {
        Restore();
        m_bound = controller;
        Bind();
        m_hasState = false;
        if (m_bound) Enter(DefaultIndex(), 0);
    }
    return m_bound != nullptr;
}

void Animator::Bind() {
    m_bindings.clear();
    m_curveBindings.clear();
    if (!m_bound) return;
    for (const AnimatorState& state : m_bound->states()) {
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

void Animator::Enter(std::size_t state, float time) {
    m_state = state;
    m_hasState = true;
    m_time = time;
    m_justEntered = true;
}

const AnimatorState* Animator::FindOrReport(std::string_view stateName) {
    if (!EnsureBound()) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": Play(\"" + std::string(stateName) +
                   "\") without a controller");
        return nullptr;
    }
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
    if (m_hasState && index == m_state) return;
    Enter(index, 0);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": layer " + std::to_string(layer) +
                   " does not exist (an animator has layer 0 only)");
        return;
    }
    if (std::isinf(normalizedTime) && normalizedTime < 0) return Play(stateName);
    const AnimatorState* s = FindOrReport(stateName);
    if (!s) return;
    float length = s->clip ? s->clip->length() : 0.0f;
    Enter(static_cast<std::size_t>(s - m_bound->states().data()),
          std::isfinite(normalizedTime) ? normalizedTime * length : 0.0f);
}

void Animator::Rebind() {
    Restore();
    m_bound = controller;
    Bind();
    m_hasState = false;
    if (m_bound) Enter(DefaultIndex(), 0);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!m_bound || !m_hasState) return info;
    const AnimatorState& s = m_bound->states()[m_state];
    info.name = s.name;
    info.time = m_time;
    if (s.clip) {
        info.length = s.clip->length();
        info.loop = s.clip->isLooping();
    }
    info.normalizedTime = info.length > 0 ? m_time / info.length : 0.0f;
    return info;
}

bool Animator::HasState(std::string_view stateName) const {
    return controller && controller->FindState(stateName) != nullptr;
}

void Animator::Step(float dt) {
    if (!IsLive() || !EnsureBound() || !m_hasState) return;
    const AnimatorState& s = m_bound->states()[m_state];
    if (m_justEntered)
        m_justEntered = false;
    else
        m_time += dt * speed * s.speed;
    ApplyPose();
}

void Animator::ApplyPose() {
    const AnimatorState& s = m_bound->states()[m_state];
    m_written.assign(m_bindings.size(), 0);
    if (s.clip) {
        float t = s.clip->WrapTime(m_time);
        const auto& curves = s.clip->curves();
        const auto& row = m_curveBindings[m_state];
        for (std::size_t i = 0; i < curves.size(); ++i) {
            int b = row[i];
            if (b < 0 || m_written[static_cast<std::size_t>(b)]) continue;
            WriteValue(m_bindings[static_cast<std::size_t>(b)],
                       AnimationClip::Sample(curves[i], t));
            m_written[static_cast<std::size_t>(b)] = 1;
        }
    }
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (!m_written[i]) WriteValue(m_bindings[i], m_bindings[i].initial);
}

}  // namespace lh
