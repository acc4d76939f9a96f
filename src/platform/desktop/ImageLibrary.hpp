#pragma once
// Internal to lh_desktop. SDL_image, loaded when an image must first be decoded rather than
// with the program: with its decoders (TIFF, WebP, JPEG and theirs) it is a sixth of the
// libraries a launch maps and relocates before main, and a launch whose rasters all come from
// the raster cache draws its first frame without it.

#include <SDL2/SDL_image.h>

#include <string>

namespace lh::desktop {

/// The SDL_image functions the back-end calls. Loaded once, kept to the end of the process.
struct ImageLibrary {
    /// The shared library asked for, by its soname: the one the game was built against.
    static constexpr const char* kSoname = "libSDL2_image-2.0.so.0";

    /// The library's functions, loaded on the first call (from any thread); null with `error`
    /// naming the library or the missing function when it cannot be loaded.
    static const ImageLibrary* Get(std::string& error);
    /// Loads `soname` and binds every function into `lib`, with `version` from the library;
    /// false with `error` naming the library or the first function it lacks.
    static bool Load(const char* soname, ImageLibrary& lib, std::string& error);
    /// The version of SDL_image the game was built against ("2.6.3"): what names the
    /// rasteriser in the raster cache before the library is loaded.
    static std::string BuiltVersion();

    /// The loaded library's version, as BuiltVersion gives it.
    std::string version;
    SDL_Surface* (*Load_File)(const char* file) = nullptr;  ///< IMG_Load
    SDL_Surface* (*Load_RW)(SDL_RWops* source, int freeSource) = nullptr;
    SDL_Surface* (*LoadSVG_RW)(SDL_RWops* source) = nullptr;
    int (*SavePNG)(SDL_Surface* surface, const char* file) = nullptr;
};

}  // namespace lh::desktop
