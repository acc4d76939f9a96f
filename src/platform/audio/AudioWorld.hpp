#pragma once
// The engine's audio clock, global pause and list of sources.

#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"

namespace lh {

/// Per-engine audio state. Main thread only.
class AudioWorld : public EngineService {
public:
    /// Input-phase order of the clock's advance: first thing in a frame, before any feeding.
    static constexpr int kClockOrder = -1000;

    /// The audio of `engine`, hooked into its frame on first use.
    static AudioWorld& Of(Engine& engine);

    /// Seconds of unscaled frame time that passed while not paused.
    double clock() const { return m_clock; }
    /// Pauses or resumes every sound (the AudioListener switch). While paused the clock stands,
    /// so sounds neither advance nor end; sounds started meanwhile start on resume.
    void SetPaused(bool paused) { m_paused = paused; }
    /// True while all sound is paused.
    bool paused() const { return m_paused; }

    /// Every voice of every live source, for the back-end.
    std::vector<AudioVoice> Voices() const;
    /// Id for the next started sound.
    std::uint64_t NextVoiceId() { return ++m_lastVoiceId; }
    /// Remembers a source for Voices; destroyed sources drop out by themselves.
    void Add(AudioSource& source);

    /// Advances the clock by `unscaledDelta` unless paused; the Input-phase hook calls it.
    void Advance(float unscaledDelta);

private:
    double m_clock = 0;
    bool m_paused = false;
    std::uint64_t m_lastVoiceId = 0;
    std::vector<Ref<AudioSource>> m_sources;
};

}  // namespace lh
