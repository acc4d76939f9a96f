#pragma once
// A sound emitter on a scene object: one clip played with Play, any number of one-shots.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Behaviour.hpp"

namespace lh {

/// One sound a source is playing, as the desktop back-end reads it.
struct AudioVoice {
    /// Unique per start: a new id is a new start (start a channel), a missing one ended.
    std::uint64_t id = 0;
    /// The clip being played.
    std::shared_ptr<AudioClip> clip;
    /// Seconds into the clip (wrapped for a loop).
    double position = 0;
    /// Effective volume 0..1 (source volume, one-shot scale, mute).
    float volume = 1;
    /// The sound repeats until stopped.
    bool loop = false;
};

/// Plays clips. Time runs on the engine's audio clock: unscaled frame time (the time scale does
/// not slow sounds), frozen while AudioListener is paused. A sound is playing until its clip's
/// length has passed on that clock, so "only if not playing" works without a sound device.
/// Stops every sound when it stops being live.
class AudioSource : public Behaviour {
public:
    /// The clip Play starts.
    std::shared_ptr<AudioClip> clip;
    /// 0..1 (values outside are clamped where the volume is used).
    float volume = 1;
    /// Play repeats the clip until Stop.
    bool loop = false;
    /// Play when the source becomes live (object activated, source enabled).
    bool playOnAwake = true;
    /// Silences the source without stopping it.
    bool mute = false;

    /// Starts `clip` from the beginning, replacing the one Play started before; one-shots go
    /// on. Without a clip, or on a source that is not live, it warns and does nothing.
    void Play();
    /// Plays `oneShot` once at volume × `volumeScale`, overlapping whatever plays. A null clip or
    /// a source that is not live warns and does nothing.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    /// Stops the clip and every one-shot.
    void Stop();
    /// True while the clip or any one-shot still plays (volume 0 and mute included).
    bool isPlaying() const;
    /// Seconds into the clip started by Play; 0 when it is not playing.
    float time() const;
    /// What plays now, for the back-end.
    std::vector<AudioVoice> Voices() const;

    /// Makes the source known to the audio world.
    void Awake() override;
    /// Plays the clip when playOnAwake.
    void OnEnable() override;
    /// Stops every sound.
    void OnDisable() override;

private:
    struct Playing {
        std::uint64_t id;
        std::shared_ptr<AudioClip> clip;
        double start;  // audio clock when it started
        float volumeScale;
        bool loop;
    };
    static bool Ended(const Playing& p, double clock);
    double Clock() const;

    std::optional<Playing> m_main;  // what Play started
    std::vector<Playing> m_oneShots;
};

}  // namespace lh
