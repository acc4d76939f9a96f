#pragma once
// Internal to lh_desktop. The mixer's sound of every clip: synthesised from the clip's
// generator (on a worker thread, so start-up does not wait for the music) or read from its file.

#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace lh {
class AudioClip;
}

namespace lh::desktop {

struct MixerLibrary;

/// Chunks by clip. Main thread only (the workers only synthesise samples).
class SoundBank {
public:
    /// Seconds of sound the bank holds at most, over all its clips: three of the longest.
    static constexpr double kMaxHeldSeconds = 900;
    /// Largest sound file read, in bytes: a file is decoded whole into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    /// Reads sound files from `assetsDir`. Needs an open mixer. A clip that would take the
    /// sounds held past `maxHeldSeconds` is not made (logged once, naming the clip).
    explicit SoundBank(std::filesystem::path assetsDir, double maxHeldSeconds = kMaxHeldSeconds);
    /// Waits for the synthesis still running and frees every chunk.
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    /// The chunk of `clip`; null while it is still being made, and for good when it cannot be
    /// made (logged once, naming the clip).
    Mix_Chunk* Get(const AudioClip& clip);
    /// True while the clip's chunk is being made.
    bool Pending(const AudioClip& clip) const;
    /// Blocks until every clip asked for so far is made.
    void WaitIdle();

    /// A WAV file in memory holding mono 16-bit samples (what Mix_LoadWAV_RW converts to the
    /// device's format).
    static std::vector<std::uint8_t> WavBytes(const std::vector<std::int16_t>& samples,
                                              int sampleRate);

private:
    struct Synthesis {
        bool ok = false;
        std::vector<std::int16_t> samples;
        std::string error;
    };
    struct Entry {
        Mix_Chunk* chunk = nullptr;
        bool failed = false;
        std::future<Synthesis> synthesis;
    };
    static std::string KeyOf(const AudioClip& clip);
    void Finish(const std::string& name, Entry& entry);

    /// False, logged, when `clip` would take the sounds held past the budget; else counts it.
    bool Reserve(const AudioClip& clip);

    const MixerLibrary* m_mix = nullptr;  // null: every clip fails, logged once
    std::filesystem::path m_assets;
    double m_maxHeldSeconds;
    double m_heldSeconds = 0;  // lengths of the clips made or being made
    std::map<std::string, Entry> m_entries;
};

}  // namespace lh::desktop
