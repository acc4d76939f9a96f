#pragma once
// A particle effect driven by emitter data: bursts and a rate, particles that fly, fall and fade.
// The simulation is deterministic (its own seeded generator), so headless runs repeat exactly.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/Math.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Sprite.hpp"

namespace lh {

/// `count` particles at once, `time` seconds into each cycle of the emitter.
struct ParticleBurst {
    /// Seconds into the cycle, 0 or more.
    float time = 0;
    /// Particles emitted, 0 or more.
    int count = 0;
};

/// One live particle, in world space.
struct Particle {
    /// World position.
    Vector3 position;
    Vector3 velocity;  ///< world units per second
    float age = 0;     ///< seconds since it was emitted
    /// Seconds it lives in all.
    float lifetime = 0;
    float size = 1;  ///< world units
    /// Current colour (startColor, or blended toward endColor).
    Color color;
};

/// Emits particles at its object's position when played. Particles live in world space: moving
/// the object (to play the effect somewhere else) leaves emitted particles where they are.
/// Simulated each frame, after Update, by the frame's scaled duration while live; stopping being
/// live stops it and clears its particles. A looping system that no camera sees may skip its
/// steps and catch up when it comes into view (see CanSkipSteps).
class ParticleSystem : public Behaviour {
public:
    /// World gravity for gravityModifier 1, in world units per second squared (downward).
    static constexpr float kGravity = 9.81f;

    /// Seconds of one emission cycle.
    float duration = 5;
    /// Start a new cycle when one ends; otherwise emission stops after one cycle.
    bool looping = true;
    /// Play when the system becomes live.
    bool playOnAwake = true;
    /// Seconds a particle lives.
    float startLifetime = 5;
    /// World units per second, along the object's up direction spread by shapeAngle.
    float startSpeed = 5;
    /// Size of a new particle in world units.
    float startSize = 1;
    /// Colour of a new particle.
    Color startColor;
    /// The colour is blended from startColor to endColor over a particle's life when set.
    bool colorOverLifetime = false;
    /// Colour at the end of a particle's life (with colorOverLifetime).
    Color endColor{1, 1, 1, 0};
    /// Multiplies kGravity; 0 for particles that do not fall.
    float gravityModifier = 0;
    /// Particles alive at most; emission beyond it is dropped.
    int maxParticles = 1000;
    /// Particles per second while emitting.
    float rateOverTime = 10;
    /// Bursts of each cycle.
    std::vector<ParticleBurst> bursts;
    /// Half-angle in degrees of the cone particles leave in, around the object's up direction.
    float shapeAngle = 25;
    /// Particles start within this radius (world units) of the object's position.
    float shapeRadius = 0;
    /// Seed of the system's generator.
    std::uint32_t randomSeed = 0;
    /// Optional image of a particle; null draws a plain dot of the particle's colour.
    std::shared_ptr<Sprite> sprite;
    /// Sorting layer and order, as for a Renderer.
    std::string sortingLayerName = Renderer::kDefaultSortingLayer;
    /// Order within the sorting layer; higher draws on top.
    int sortingOrder = 0;

    /// Starts a new emission cycle from its beginning unless the system is emitting already
    /// (then nothing changes). Live particles stay.
    void Play();
    /// Stops emitting; live particles go on until their lifetime ends.
    void Stop();
    /// Removes every particle.
    void Clear();
    /// Emits `count` particles now.
    void Emit(int count);
    /// Emitting, or particles are still alive.
    bool isPlaying() const { return m_emitting || !m_particles.empty(); }
    /// True while a cycle emits.
    bool isEmitting() const { return m_emitting; }
    /// Particles alive.
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    /// The particles alive, oldest first, for the back-end.
    const std::vector<Particle>& particles() const { return m_particles; }
    /// Seconds into the current emission cycle.
    float time() const { return m_cycleTime; }

    /// Advances the simulation by `dt` seconds; RenderWorld calls it for live systems.
    void Step(float dt);

    /// Farthest a particle gets in its lifetime from the emitter's position when it left, in
    /// world units, its drawn half size included (from the fields as they are now).
    float Reach() const;
    /// World box that holds every particle now alive and every one the system can emit before
    /// its object moves again: where they left, grown by Reach.
    void Bounds(Vector2& lower, Vector2& upper) const;
    /// Changes whenever the box of where the live particles left changes (not with moves of
    /// the object itself, which a move log tells).
    unsigned BoundsVersion() const { return m_boundsVersion; }
    /// True when skipping steps cannot show: a looping cycle that emits, looks the same from
    /// any of its times once a lifetime has passed, and nothing in play reads its particles.
    bool CanSkipSteps() const { return looping && m_emitting && duration > 0; }
    /// Leaves `dt` seconds unsimulated (RenderWorld, for a skippable system no camera sees).
    /// They are caught up when the system is next stepped, drawn, played, stopped or emits.
    void SkipStep(float dt);
    /// Simulates the skipped time: only its last lifetime, since particles of earlier ones are
    /// gone by now; the cycle's time moves on by all of it. The particles then are those that
    /// stepping throughout would have drawn from the same distributions.
    void CatchUp();

    /// Seeds the generator and makes the system known to the render world.
    void Awake() override;
    /// Plays when playOnAwake.
    void OnEnable() override;
    /// Stops emitting and clears the particles.
    void OnDisable() override;

private:
    void EmitBursts(float from, float to);
    void Emptied();

    std::vector<Particle> m_particles;
    std::mt19937 m_random;
    bool m_emitting = false;
    float m_cycleTime = 0;
    double m_rateCarry = 0;  // fraction of a particle the rate owes to the next step
    // The box of the emitter's positions when the live particles left; empty without any.
    Vector2 m_emittedLow, m_emittedHigh;
    bool m_anyEmitted = false;
    unsigned m_boundsVersion = 0;
    float m_skipped = 0;   // seconds not simulated yet (SkipStep)
    float m_skipStep = 0;  // the step they came in, used to catch them up
};

/// Reads {"time": seconds, "count": n}.
template <>
struct FieldCodec<ParticleBurst> {
    /// Fails naming a missing or negative time or count.
    static void Read(const nlohmann::json& j, ParticleBurst& out, FieldContext& ctx);
};

}  // namespace lh
