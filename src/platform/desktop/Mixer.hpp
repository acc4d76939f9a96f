#pragma once
// Internal to lh_desktop. Plays on the sound device what the engine's audio model says is
// playing: every voice of every source on a mixer channel, with its volume and loop, and the
// global pause.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/SoundBank.hpp"

namespace lh {
class AudioWorld;
}

namespace lh::desktop {

struct MixerLibrary;

/// The sound device and its channels. Main thread only.
class Mixer {
public:
    /// Channels mixed at once; a voice beyond them is dropped.
    static constexpr int kChannels = 32;
    /// A voice whose sound is not ready yet starts late only within this many seconds of its
    /// start (a loop starts whenever it is ready).
    static constexpr double kLateStartSeconds = 0.25;

    /// Loads SDL_mixer and opens the sound device; null with `error` when either is missing
    /// (the game then runs silent). Sound files are read from `assetsDir`.
    static std::unique_ptr<Mixer> Open(const std::filesystem::path& assetsDir, std::string& error);
    /// Stops every channel and closes the device.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Starts voices that are new since the last call, stops those that ended, applies
    /// volumes and the pause of `world`.
    void Sync(const AudioWorld& world);
    /// Holds all sound while the window is minimised, whatever the game says.
    void SetSuspended(bool suspended);
    /// Voices on a channel now.
    int playingCount() const { return static_cast<int>(m_channelOf.size()); }
    /// The sounds of the clips.
    SoundBank& bank() { return *m_bank; }

private:
    Mixer(const MixerLibrary& mix, const std::filesystem::path& assetsDir);
    void ApplyPause();

    const MixerLibrary& m_mix;
    std::unique_ptr<SoundBank> m_bank;
    std::map<std::uint64_t, int> m_channelOf;  // voice id -> channel
    std::map<int, std::uint64_t> m_voiceOn;    // channel -> voice id that last started on it
    std::map<std::uint64_t, int> m_volumeOf;   // voice id -> volume last set (0..128)
    std::set<std::uint64_t> m_dropped;         // voices that will never play
    bool m_gamePaused = false, m_suspended = false, m_paused = false;
};

}  // namespace lh::desktop
