#include "platform/desktop/Mixer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/MixerLibrary.hpp"

namespace lh::desktop {

namespace {
constexpr int kFrequency = 44100;    // hertz
constexpr int kBufferFrames = 1024;  // about 23 ms: low latency without crackle
/// False when the machine plainly has no sound: no sound card, no PulseAudio or PipeWire
/// server, no driver asked for. Trying anyway would make the sound libraries print their own
/// errors and keep the game waiting.
bool SoundDevicePlausible(std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    if (fs::is_directory("/dev/snd", ec) && !fs::is_empty("/dev/snd", ec)) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(run) / socket, ec)) return true;
    why = "no sound card and no PulseAudio or PipeWire server";
    return false;
}

}  // namespace

std::unique_ptr<Mixer> Mixer::Open(const std::filesystem::path& assetsDir, std::string& error) {
    if (!SoundDevicePlausible(error)) return nullptr;
    const MixerLibrary* mix = MixerLibrary::Get(error);
    if (!mix) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (mix->OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix->AllocateChannels(kChannels);
    return std::unique_ptr<Mixer>(new Mixer(*mix, assetsDir));
}

Mixer::Mixer(const MixerLibrary& mix, const std::filesystem::path& assetsDir)
    : m_mix(mix), m_bank(std::make_unique<SoundBank>(assetsDir)) {}

Mixer::~Mixer() {
    m_mix.HaltChannel(-1);
    m_bank.reset();  // chunks go before the device
    m_mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::SetSuspended(bool suspended) {
    m_suspended = suspended;
    ApplyPause();
}

void Mixer::ApplyPause() {
    bool paused = m_gamePaused || m_suspended;
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused)
        m_mix.Pause(-1);
    else
        m_mix.Resume(-1);
}

void Mixer::Sync(const AudioWorld& world) {
    m_gamePaused = world.paused();
    ApplyPause();
    std::vector<AudioVoice> voices = world.Voices();
    std::set<std::uint64_t> live;
    for (const AudioVoice& v : voices) {
        live.insert(v.id);
        int volume =
            static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        if (auto it = m_channelOf.find(v.id); it != m_channelOf.end()) {
            if (m_volumeOf[v.id] != volume) {
                m_mix.Volume(it->second, volume);
                m_volumeOf[v.id] = volume;
            }
            continue;
        }
        // While paused nothing starts: the model's clock stands, so the voice starts on resume.
        if (m_paused || m_dropped.contains(v.id) || !v.clip) continue;
        Mix_Chunk* chunk = m_bank->Get(*v.clip);
        if (!chunk) {
            bool wait = m_bank->Pending(*v.clip) && (v.loop || v.position < kLateStartSeconds);
            if (!wait) m_dropped.insert(v.id);
            continue;
        }
        int channel = m_mix.PlayChannelTimed(-1, chunk, v.loop ? -1 : 0, -1);
        if (channel < 0) {
            m_dropped.insert(v.id);  // every channel busy: this one-shot is not heard
            continue;
        }
        m_mix.Volume(channel, volume);
        // The channel's last owner ended by itself; it no longer holds the channel.
        if (auto prev = m_voiceOn.find(channel); prev != m_voiceOn.end()) {
            m_channelOf.erase(prev->second);
            m_volumeOf.erase(prev->second);
        }
        m_voiceOn[channel] = v.id;
        m_channelOf[v.id] = channel;
        m_volumeOf[v.id] = volume;
    }
    for (auto it = m_channelOf.begin(); it != m_channelOf.end();) {
        if (live.contains(it->first)) {
            ++it;
            continue;
        }
        // Stopped in the model (or ended): halt the channel if it is still this voice's.
        if (m_voiceOn[it->second] == it->first) {
            m_mix.HaltChannel(it->second);
            m_voiceOn.erase(it->second);
        }
        m_volumeOf.erase(it->first);
        it = m_channelOf.erase(it);
    }
    std::erase_if(m_dropped, [&](std::uint64_t id) { return !live.contains(id); });
}

}  // namespace lh::desktop
