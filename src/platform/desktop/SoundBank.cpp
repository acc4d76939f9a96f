/*
 * Turns clips into mixer chunks and keeps them by key until the bank is destroyed. The first Get
 * for a key loads a file at once or starts a worker that synthesises samples; a later Get, or
 * WaitIdle, picks the samples up through Finish, which wraps them as a WAV and lets the mixer
 * convert them. Entries are touched only on the calling thread, as the worker hands its result
 * over through a future.
 */
#include "platform/desktop/SoundBank.hpp"

#include <chrono>

#include "platform/audio/AudioClip.hpp"
#include "platform/core/AssetPath.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/MixerLibrary.hpp"
#include "platform/desktop/SoundSynth.hpp"

namespace lh::desktop {

namespace {
// Low byte first, as WAV wants, whatever the machine's own byte order.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v & 0xffff));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> SoundBank::WavBytes(const std::vector<std::int16_t>& samples,
                                              int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make 36. 100 samples give 200 data bytes, so 236 here.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<std::uint32_t>(sampleRate));
    Put32(b, static_cast<std::uint32_t>(sampleRate * 2));
    Put16(b, 2);   // bytes per frame
    Put16(b, 16);  // bits per sample
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

SoundBank::SoundBank(std::filesystem::path assetsDir, double maxHeldSeconds)
    : m_assets(std::move(assetsDir)), m_maxHeldSeconds(maxHeldSeconds) {
    std::string error;
    m_mix = MixerLibrary::Get(error);
    if (!m_mix) Log::Error("desktop: no sound is made: " + error);
}

// With 850 s held and a limit of 900, a 50 s clip still fits exactly, while a 60 s clip is
// refused.
bool SoundBank::Reserve(const AudioClip& clip) {
    if (m_heldSeconds + clip.length() > m_maxHeldSeconds) {
        Log::Error("desktop: clip \"" + clip.name() + "\" (" + std::to_string(clip.length()) +
                   " s) is not played: the sounds in memory would pass " +
                   std::to_string(static_cast<int>(m_maxHeldSeconds)) + " s");
        return false;
    }
    m_heldSeconds += clip.length();
    return true;
}

SoundBank::~SoundBank() {
    for (auto& [key, e] : m_entries) {
        if (e.synthesis.valid()) e.synthesis.wait();
        if (e.chunk) m_mix->FreeChunk(e.chunk);
    }
}

// Clips with equal keys share one chunk, so every property that changes the synthesised sound
// belongs in the key.
std::string SoundBank::KeyOf(const AudioClip& clip) {
    if (!clip.file().empty()) return "file:" + clip.file();
    return "gen:" + clip.generator() + ":" + clip.parameters().dump() + ":" +
           std::to_string(clip.length());
}

void SoundBank::Finish(const std::string& name, Entry& entry) {
    // get() leaves the future invalid, which is how Pending, Get and WaitIdle know that the entry
    // is done; it must run once only.
    Synthesis s = entry.synthesis.get();
    if (!s.ok) {
        Log::Error("desktop: cannot make the sound of clip \"" + name + "\": " + s.error);
        entry.failed = true;
        return;
    }
    auto wav = WavBytes(s.samples, SoundSynth::kSampleRate);
    s.samples = {};  // the music is megabytes: hold one copy at a time
    // The final 1 makes the mixer close the SDL_RWops. `wav` is only borrowed by it and has to
    // outlive this call.
    entry.chunk = m_mix->LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!entry.chunk) {
        Log::Error("desktop: cannot mix the sound of clip \"" + name + "\": " + Mix_GetError());
        entry.failed = true;
    }
}

Mix_Chunk* SoundBank::Get(const AudioClip& clip) {
    std::string key = KeyOf(clip);
    // The entry stays even when making the sound fails, so later calls return null without a
    // second attempt or log line.
    auto [it, fresh] = m_entries.try_emplace(key);
    Entry& e = it->second;
    if (fresh) {
        if (!m_mix || !Reserve(clip)) {
            e.failed = true;
            return nullptr;
        }
        if (!clip.file().empty()) {
            std::string error;
            auto path = ResolveAssetPath(m_assets, clip.file(), error);
            std::error_code ec;
            // On an error file_size returns the largest value, which would pass for a huge file;
            // `!ec` leaves that case to the loader below.
            if (path && std::filesystem::file_size(*path, ec) > kMaxFileBytes && !ec) {
                error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                        " MB, which would be decoded whole into memory";
                path.reset();
            }
            if (path) e.chunk = m_mix->LoadWAV_RW(SDL_RWFromFile(path->string().c_str(), "rb"), 1);
            if (!e.chunk) {
                Log::Error("desktop: cannot play clip \"" + clip.name() +
                           "\": " + (path ? std::string(Mix_GetError()) : error));
                e.failed = true;
            }
            return e.chunk;
        }
        // The worker gets copies of the generator, parameters and length, so it never reads the
        // clip, which may change or go away meanwhile.
        e.synthesis = std::async(
            std::launch::async,
            [generator = clip.generator(), parameters = clip.parameters(), length = clip.length()] {
                Synthesis s;
                s.ok = SoundSynth::Generate(generator, parameters, length, SoundSynth::kSampleRate,
                                            s.samples, s.error);
                return s;
            });
    }
    // A wait of zero seconds only asks whether the worker is done, so Get does not block on
    // synthesis.
    if (e.synthesis.valid() &&
        e.synthesis.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        Finish(clip.name(), e);
    return e.chunk;
}

bool SoundBank::Pending(const AudioClip& clip) const {
    auto it = m_entries.find(KeyOf(clip));
    return it != m_entries.end() && it->second.synthesis.valid();
}

void SoundBank::WaitIdle() {
    for (auto& [key, e] : m_entries)
        if (e.synthesis.valid()) {
            e.synthesis.wait();
            Finish(key, e);
        }
}

}  // namespace lh::desktop
