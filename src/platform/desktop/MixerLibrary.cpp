#include "platform/desktop/MixerLibrary.hpp"

#include <SDL2/SDL_loadso.h>

#include <type_traits>

namespace lh::desktop {

bool MixerLibrary::Load(const char* soname, MixerLibrary& lib, std::string& error) {
    void* handle = SDL_LoadObject(soname);
    if (!handle) {
        error = std::string("cannot load ") + soname + ": " + SDL_GetError();
        return false;
    }
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
            SDL_LoadFunction(handle, name));
        if (!fn && ok) {
            error = std::string(soname) + " has no " + name;
            ok = false;
        }
    };
    bind(lib.OpenAudio, "Mix_OpenAudio");
    bind(lib.CloseAudio, "Mix_CloseAudio");
    bind(lib.AllocateChannels, "Mix_AllocateChannels");
    bind(lib.LoadWAV_RW, "Mix_LoadWAV_RW");
    bind(lib.FreeChunk, "Mix_FreeChunk");
    bind(lib.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(lib.HaltChannel, "Mix_HaltChannel");
    bind(lib.Volume, "Mix_Volume");
    bind(lib.Pause, "Mix_Pause");
    bind(lib.Resume, "Mix_Resume");
    // The handle stays open either way: chunks and the device live to the end of the process.
    return ok;
}

const MixerLibrary* MixerLibrary::Get(std::string& error) {
    static std::string loadError;
    static const MixerLibrary* loaded = [] {
        static MixerLibrary lib;
        return Load(kSoname, lib, loadError) ? &lib : nullptr;
    }();
    if (!loaded) error = loadError;
    return loaded;
}

}  // namespace lh::desktop
