/*
 * Simulates particles in time steps: Step moves and ages the living, drops the expired, then turns
 * the elapsed part of the cycle into bursts and rate emission, both made by Emit. SkipStep only
 * banks time, and Step, Play, Stop and Emit call CatchUp first so that banked time is simulated
 * before they act. Emit and Emptied maintain the box of emission origins that Bounds grows by
 * Reach, and raise m_boundsVersion when it changes.
 */
#include "platform/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh {

namespace {
// A rate that owes this little less than a whole particle emits it; keeps 60 steps of 1/60 s
// at 10 per second at exactly 10.
constexpr double kRateTolerance = 1e-6;
}  // namespace

void ParticleSystem::Awake() {
    m_random.seed(randomSeed);
    RenderWorld::Of(engine()).Add(*this);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    m_emitting = false;
    // Banked time is dropped rather than simulated, since its particles would be cleared at once.
    m_skipped = 0;
    Clear();
}

void ParticleSystem::Play() {
    // Must come before the cycle is reset, so the banked time runs under the old state.
    CatchUp();
    if (m_emitting) return;
    m_emitting = true;
    m_cycleTime = 0;
    m_rateCarry = 0;
    // Bursts at the very start come out now, so a one-shot effect shows in the frame it plays.
    EmitBursts(0, 0);
}

void ParticleSystem::Stop() {
    CatchUp();
    m_emitting = false;
}

void ParticleSystem::Clear() {
    m_particles.clear();
    Emptied();
}

void ParticleSystem::Emptied() {
    // Clearing an already empty system leaves the version alone, so unchanged bounds are not
    // reported as changed.
    if (!m_anyEmitted) return;
    m_anyEmitted = false;
    ++m_boundsVersion;
}

void ParticleSystem::Emit(int count) {
    CatchUp();
    if (count <= 0) return;
    Transform& t = transform();
    Vector3 origin = t.Position();
    if (!m_anyEmitted) {
        // The first emission after the system was empty starts a new box; later ones only widen
        // it, so an emitter that stays put does not raise the version.
        m_emittedLow = m_emittedHigh = origin.xy();
        m_anyEmitted = true;
        ++m_boundsVersion;
    } else if (origin.x < m_emittedLow.x || origin.y < m_emittedLow.y ||
               origin.x > m_emittedHigh.x || origin.y > m_emittedHigh.y) {
        m_emittedLow = {std::min(m_emittedLow.x, origin.x), std::min(m_emittedLow.y, origin.y)};
        m_emittedHigh = {std::max(m_emittedHigh.x, origin.x), std::max(m_emittedHigh.y, origin.y)};
        ++m_boundsVersion;
    }
    float baseAngle = t.EulerAngles().z;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> turn(0.0f, 360.0f);
    // Negative when maxParticles was lowered below the living count; the loop then emits nothing.
    int room = std::max(0, maxParticles) - particleCount();
    for (int i = 0; i < std::min(count, room); ++i) {
        float spread = shapeAngle * unit(m_random);
        float angle = (baseAngle + spread) * mathf::kDegToRad;
        // Up rotated by angle: (-sin, cos).
        Vector3 direction{-std::sin(angle), std::cos(angle), 0};
        // The square root spreads the starts evenly over the disc's area; a plain uniform radius
        // would crowd them at the centre.
        float r = shapeRadius * std::sqrt(std::abs(unit(m_random)));
        float a = turn(m_random) * mathf::kDegToRad;
        Particle p;
        p.position = origin + Vector3{r * std::cos(a), r * std::sin(a), 0};
        p.velocity = direction * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void ParticleSystem::EmitBursts(float from, float to) {
    for (const ParticleBurst& b : bursts) {
        // A span excludes its start and includes its end, so adjoining steps never fire a burst
        // twice. Equal ends mean the cycle's start, which catches the bursts at time 0 that a span
        // from 0 leaves out.
        bool due = from == to ? b.time <= 0 : (b.time > from && b.time <= to);
        if (due) Emit(b.count);
    }
}

void ParticleSystem::Step(float dt) {
    CatchUp();
    if (dt <= 0) return;
    // Move and age what lives, then drop what ended, then emit.
    Vector3 fall{0, -kGravity * gravityModifier * dt, 0};
    for (Particle& p : m_particles) {
        p.velocity += fall;
        p.position += p.velocity * dt;
        p.age += dt;
        if (colorOverLifetime && p.lifetime > 0) {
            float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            p.color = {
                mathf::Lerp(startColor.r, endColor.r, f), mathf::Lerp(startColor.g, endColor.g, f),
                mathf::Lerp(startColor.b, endColor.b, f), mathf::Lerp(startColor.a, endColor.a, f)};
        }
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime - 1e-6f; });
    if (m_particles.empty()) Emptied();
    if (!m_emitting) return;

    float from = m_cycleTime, to = m_cycleTime + dt;
    float emitting = dt;
    if (to >= duration) {
        if (looping && duration > 0) {
            // With a duration of 2, a step of 0.2 from 1.9 fires the bursts in (1.9, 2], then
            // those at 0, then those up to 0.1.
            EmitBursts(from, duration);
            to -= duration;
            EmitBursts(0, 0);
            EmitBursts(0, to);
        } else {
            EmitBursts(from, duration);
            // The rate counts only the time left in the cycle: 0.1 s for a step of 0.2 from 4.9
            // with a duration of 5.
            emitting = std::max(0.0f, duration - from);
            m_emitting = false;
            to = duration;
        }
    } else {
        EmitBursts(from, to);
    }
    m_cycleTime = to;
    m_rateCarry += static_cast<double>(rateOverTime) * emitting;
    auto n = static_cast<int>(std::floor(m_rateCarry + kRateTolerance));
    if (n > 0) {
        // May leave the carry a hair below zero when the tolerance rounded up, so the early
        // particle is paid back later.
        m_rateCarry -= n;
        Emit(n);
    }
}

float ParticleSystem::Reach() const {
    const float life = std::max(0.0f, startLifetime);
    const float fall = 0.5f * kGravity * std::abs(gravityModifier) * life * life;
    float aspect = 1;
    // With the default fields and no sprite the reach is 5 * 5 + 0 + 0 + 1 = 26.
    if (sprite && sprite->pixelSize().x > 0) aspect = sprite->pixelSize().y / sprite->pixelSize().x;
    // A drawn particle is a size by size * aspect quad about its position.
    return std::abs(startSpeed) * life + fall + std::abs(shapeRadius) +
           std::abs(startSize) * std::max(1.0f, aspect);
}

void ParticleSystem::Bounds(Vector2& lower, Vector2& upper) const {
    // The world matrix's translation is the world position, computed the same way, and it is
    // kept while the system stays put: each frame tests every system in the level for view.
    const Vector2 at = transform().LocalToWorld().t.xy();
    lower = upper = at;
    if (m_anyEmitted) {
        lower = {std::min(lower.x, m_emittedLow.x), std::min(lower.y, m_emittedLow.y)};
        upper = {std::max(upper.x, m_emittedHigh.x), std::max(upper.y, m_emittedHigh.y)};
    }
    const float reach = Reach();
    lower = lower - Vector2{reach, reach};
    upper = upper + Vector2{reach, reach};
}

void ParticleSystem::SkipStep(float dt) {
    if (dt <= 0) return;
    m_skipped += dt;
    m_skipStep = dt;
}

void ParticleSystem::CatchUp() {
    if (m_skipped <= 0) return;
    float left = m_skipped;
    // Zeroed before stepping, because Step and Emit call CatchUp again and must find nothing
    // banked.
    m_skipped = 0;
    // What was emitted more than a lifetime (and a step) ago is gone: skip it outright.
    const float kept = std::min(left, std::max(0.0f, startLifetime) + m_skipStep);
    // With 20 s banked in steps of 0.5 and a lifetime of 5, 5.5 s are kept. The other 14.5 only
    // move the cycle: from 1, with a duration of 5, to 0.5. CanSkipSteps also guarantees a
    // positive divisor for fmod.
    if (left > kept && CanSkipSteps()) {
        m_particles.clear();
        Emptied();
        m_cycleTime = std::fmod(m_cycleTime + (left - kept), duration);
        left = kept;
    }
    while (left > 0) {
        const float dt = std::min(m_skipStep, left);
        Step(dt);
        left -= dt;
    }
}

void FieldCodec<ParticleBurst>::Read(const nlohmann::json& j, ParticleBurst& out,
                                     FieldContext& ctx) {
    if (!j.is_object() || !j.contains("time") || !j.contains("count"))
        ctx.Fail("a burst needs \"time\" (seconds) and \"count\"");
    for (auto& [key, value] : j.items())
        if (key != "time" && key != "count") ctx.Fail("a burst has an unknown key \"" + key + "\"");
    // The key check above must come first: operator[] on a const json is undefined for a missing
    // key.
    FieldCodec<float>::Read(j["time"], out.time, ctx);
    FieldCodec<int>::Read(j["count"], out.count, ctx);
    if (out.time < 0 || out.count < 0) ctx.Fail("a burst's time and count must not be negative");
}

}  // namespace lh
