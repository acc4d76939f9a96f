#include "platform/desktop/ImageLibrary.hpp"

#include "platform/desktop/LibraryBinder.hpp"

namespace lh::desktop {

namespace {

std::string VersionText(const SDL_version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace

std::string ImageLibrary::BuiltVersion() {
    SDL_version v;
    SDL_IMAGE_VERSION(&v);
    return VersionText(v);
}

bool ImageLibrary::Load(const char* soname, ImageLibrary& lib, std::string& error) {
    LibraryBinder library(soname, error);
    const SDL_version* (*linkedVersion)() = nullptr;
    int (*init)(int) = nullptr;
    library.Bind(linkedVersion, "IMG_Linked_Version");
    library.Bind(init, "IMG_Init");
    library.Bind(lib.Load_File, "IMG_Load");
    library.Bind(lib.Load_RW, "IMG_Load_RW");
    library.Bind(lib.LoadSVG_RW, "IMG_LoadSVG_RW");
    library.Bind(lib.SavePNG, "IMG_SavePNG");
    // The library stays loaded either way: surfaces it made live to the end of the process.
    if (!library.ok()) return false;
    lib.version = VersionText(*linkedVersion());
    // PNG support may be a library SDL_image loads itself; the decoders ask for it anyway.
    init(IMG_INIT_PNG);
    return true;
}

const ImageLibrary* ImageLibrary::Get(std::string& error) {
    return LibraryBinder::LoadOnce<ImageLibrary>(error);
}

}  // namespace lh::desktop
