#pragma once
// Internal to lh_desktop. SDL_mixer, loaded when the sound device opens rather than with the
// program: through its decoders it brings a dozen libraries (fluidsynth, jack, modplug, ...)
// whose loading and start-up cost the launch a tenth of its instructions, for nothing on a
// machine without sound.

#include <SDL2/SDL_mixer.h>

#include <string>

namespace lh::desktop {

/// The SDL_mixer functions the game calls. Loaded once, kept to the end of the process.
struct MixerLibrary {
    /// The shared library asked for, by its soname: the one the game was built against.
    static constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

    /// The library's functions; null with `error` (naming the library or the missing
    /// function) when it cannot be loaded, and the game then runs silent.
    static const MixerLibrary* Get(std::string& error);
    /// Loads `soname` and binds every function into `lib`; false with `error` naming the
    /// library or the first function it lacks.
    static bool Load(const char* soname, MixerLibrary& lib, std::string& error);

    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int count) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* source, int freeSource) = nullptr;
    void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*HaltChannel)(int channel) = nullptr;
    int (*Volume)(int channel, int volume) = nullptr;
    void (*Pause)(int channel) = nullptr;
    void (*Resume)(int channel) = nullptr;
};

}  // namespace lh::desktop
