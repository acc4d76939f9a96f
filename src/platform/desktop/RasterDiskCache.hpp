#pragma once
// Internal to lh_desktop. Rasters of the art kept in files of the data folder, so a launch
// reads the pixels it drew last time instead of rasterising every SVG again.
//
// One file per raster, named by a hash of its key (the image file's content hash, the raster's
// size and look, the pixel format, the rasteriser's version). A file holds its whole key, its
// size and a checksum of its pixels: one that is truncated, damaged, from another version or for
// another key is set aside with a warning and drawn again, never trusted. Files are written
// under a temporary name and renamed, so a reader sees a whole file or none; the folder is kept
// under kMaxBytes by removing the least recently used files.

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace lh::desktop {

/// A folder of rasters. Load and Store may be called from any thread (the raster workers).
class RasterDiskCache {
public:
    /// Layout of the files; another value is another version (1 checked pixels with CRC-32;
    /// its files keep their names and are drawn again once).
    static constexpr std::uint32_t kFormatVersion = 2;
    /// The folder's size at most, in bytes (a level's art at 1280 x 720 is about 20 MB).
    static constexpr std::uintmax_t kMaxBytes = 128ull << 20;
    /// Largest raster side a file may claim, in pixels.
    static constexpr std::uint32_t kMaxSide = 4096;

    /// Rasters in `folder` (made on the first store). `rasteriser` names what draws them
    /// (SDL_image's version): files of another rasteriser are not used.
    RasterDiskCache(std::filesystem::path folder, std::string rasteriser);

    /// The raster stored for `key`, as a new 32-bit surface (the caller frees it) with
    /// `opaque` as stored; null when there is none or its file cannot be trusted (then removed,
    /// with a warning naming it and why). When `into` has the stored raster's size and format,
    /// the pixels are read into it instead and `into` is returned: a texture's own memory, so
    /// a raster is not held twice while it is uploaded.
    SDL_Surface* Load(const std::string& key, bool& opaque, SDL_Surface* into = nullptr);
    /// The size and pixel format of the raster stored for `key`, from the file's header alone
    /// (its key and pixels are checked by Load); false when there is no such file.
    bool Peek(const std::string& key, int& width, int& height, std::uint32_t& format) const;
    /// Keeps `surface` (32 bits a pixel) for `key`; a failure is a warning, nothing more.
    void Store(const std::string& key, const SDL_Surface& surface, bool opaque);

    /// The file a key is kept in.
    std::filesystem::path FileFor(const std::string& key) const;
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::string FullKey(const std::string& key) const;
    void Trim(std::uintmax_t added);

    const std::filesystem::path m_folder;
    const std::string m_rasteriser;
    std::mutex m_mutex;          // guards the two below (workers store at once)
    bool m_sized = false;        // m_bytes was counted from the folder
    std::uintmax_t m_bytes = 0;  // the folder's size as far as this process knows
};

/// A 64-bit hash of `bytes` as 16 hexadecimal digits (CRC-32 and Adler-32 side by side): what
/// tells one version of an image file from another.
std::string ContentHash(const std::string& bytes);

}  // namespace lh::desktop
