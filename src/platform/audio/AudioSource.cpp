/*
 * Plays sounds as records on the audio clock. A start stores the clip, the clock reading and a new
 * voice id; whether a sound still plays and how far it has got are computed later from the clock.
 * Play keeps its record in m_main and PlayOneShot appends to m_oneShots, while Voices turns those
 * that have not ended into what the back-end reads. An ended record may stay stored, so readers
 * test Ended first.
 */
#include "platform/audio/AudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioWorld.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"

namespace lh {

namespace {
// Seconds; the audio clock sums float frame times, so a clip ends within this of its length.
constexpr double kEndTolerance = 1e-6;
}  // namespace

double AudioSource::Clock() const { return AudioWorld::Of(engine()).clock(); }

bool AudioSource::Ended(const Playing& p, double clock) {
    if (p.loop) return false;
    // A 0.25 s clip started at 10.0 ends when the clock reaches 10.25, less the tolerance; a clip
    // of length 0 has ended at once.
    return clock - p.start >= static_cast<double>(p.clip->length()) - kEndTolerance;
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("AudioSource on \"" + gameObject().Path() + "\": Play without a clip");
        return;
    }
    if (!IsLive()) {
        Log::Warning("AudioSource on \"" + gameObject().Path() +
                     "\": cannot play while disabled or inactive");
        return;
    }
    AudioWorld& world = AudioWorld::Of(engine());
    // loop is copied here, so changing the field later does not affect this sound, whereas volume
    // and mute are read in Voices and act on sounds already playing.
    m_main = Playing{world.NextVoiceId(), clip, world.clock(), 1.0f, loop};
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("AudioSource on \"" + gameObject().Path() + "\": PlayOneShot without a clip");
        return;
    }
    if (!IsLive()) {
        Log::Warning("AudioSource on \"" + gameObject().Path() +
                     "\": cannot play while disabled or inactive");
        return;
    }
    AudioWorld& world = AudioWorld::Of(engine());
    double now = world.clock();
    // Ended one-shots go here, so a source that plays one every frame stays small.
    std::erase_if(m_oneShots, [&](const Playing& p) { return Ended(p, now); });
    // A scale above 1 is kept: at volume 0.5, a scale of 1.5 plays at 0.75. Voices clamps the
    // product.
    m_oneShots.push_back(
        Playing{world.NextVoiceId(), std::move(oneShot), now, std::max(0.0f, volumeScale), false});
}

void AudioSource::Stop() {
    m_main.reset();
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const {
    if (!m_main && m_oneShots.empty()) return false;
    double now = Clock();
    if (m_main && !Ended(*m_main, now)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(),
                       [&](const Playing& p) { return !Ended(p, now); });
}

float AudioSource::time() const {
    if (!m_main) return 0;
    double now = Clock();
    if (Ended(*m_main, now)) return 0;
    double elapsed = now - m_main->start;
    double length = m_main->clip->length();
    // A 2 s loop is at 1 s after 5 s. The length test keeps fmod from dividing by 0, which would
    // give NaN.
    if (m_main->loop && length > 0) elapsed = std::fmod(elapsed, length);
    return static_cast<float>(elapsed);
}

std::vector<AudioVoice> AudioSource::Voices() const {
    std::vector<AudioVoice> out;
    if (!IsLive()) return out;
    double now = Clock();
    float base = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    auto add = [&](const Playing& p) {
        if (Ended(p, now)) return;
        double position = now - p.start;
        double length = p.clip->length();
        if (p.loop && length > 0) position = std::fmod(position, length);
        out.push_back(AudioVoice{p.id, p.clip, position,
                                 std::clamp(base * p.volumeScale, 0.0f, 1.0f), p.loop});
    };
    if (m_main) add(*m_main);
    for (const Playing& p : m_oneShots) add(p);
    return out;
}

void AudioSource::Awake() { AudioWorld::Of(engine()).Add(*this); }

void AudioSource::OnEnable() {
    // Play refuses a source that is not live, so this works only if the behaviour is already
    // marked live when OnEnable runs.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace lh
