#include "platform/desktop/MixerLibrary.hpp"

#include "platform/desktop/LibraryBinder.hpp"

namespace lh::desktop {

bool MixerLibrary::Load(const char* soname, MixerLibrary& lib, std::string& error) {
    LibraryBinder library(soname, error);
    library.Bind(lib.OpenAudio, "Mix_OpenAudio");
    library.Bind(lib.CloseAudio, "Mix_CloseAudio");
    library.Bind(lib.AllocateChannels, "Mix_AllocateChannels");
    library.Bind(lib.LoadWAV_RW, "Mix_LoadWAV_RW");
    library.Bind(lib.FreeChunk, "Mix_FreeChunk");
    library.Bind(lib.PlayChannelTimed, "Mix_PlayChannelTimed");
    library.Bind(lib.HaltChannel, "Mix_HaltChannel");
    library.Bind(lib.Volume, "Mix_Volume");
    library.Bind(lib.Pause, "Mix_Pause");
    library.Bind(lib.Resume, "Mix_Resume");
    // The library stays loaded either way: chunks and the device live to the end of the process.
    return library.ok();
}

const MixerLibrary* MixerLibrary::Get(std::string& error) {
    return LibraryBinder::LoadOnce<MixerLibrary>(error);
}

}  // namespace lh::desktop
