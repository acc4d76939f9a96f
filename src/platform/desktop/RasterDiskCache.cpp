/*
 * Keeps finished rasters in a folder, one file each, and hands them back as SDL surfaces. The key,
 * prefixed with the rasteriser's name, is hashed into the file name and also written whole inside
 * the file, so Load can tell a hash collision from a hit. Store writes magic, Header, key and
 * packed rows to a temporary file, renames it into place and reports its size to Trim, which
 * deletes the oldest files once the folder passes its limit. Load checks those parts in file order
 * and renews the write time that Trim sorts by. The mutex covers Trim's size count, the state that
 * threads share here.
 */
#include "platform/desktop/RasterDiskCache.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/core/Log.hpp"

namespace lh::desktop {

namespace {

// Eight characters with no terminating zero, so it is compared with memcmp over sizeof and not as
// a string.
constexpr char kMagic[8] = {'L', 'H', 'R', 'A', 'S', 'T', 'E', 'R'};
// Checked before Load allocates room for the key, so a damaged length field cannot ask for
// gigabytes.
constexpr std::uint32_t kMaxKeyBytes = 4096;
constexpr const char* kSuffix = ".raster";
// After trimming, the folder holds this share of kMaxBytes, so not every store trims.
constexpr std::uintmax_t kTrimToPercent = 75;

/// The fixed part of a file after the magic and before the key.
struct Header {
    std::uint32_t version = 0;
    std::uint32_t keyBytes = 0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t format = 0;
    std::uint32_t opaque = 0;
    std::uint64_t checksum = 0;  // XXH3 of the pixels, rows packed
};
// Six 4-byte fields take 24 bytes, so the 8-byte checksum starts aligned and no padding is
// written. The numbers are in the machine's own byte order.
static_assert(sizeof(Header) == 32, "the header is written as it is laid out in memory");

/// XXH3 of rows fed one after another: a tenth of CRC-32's cost on a full-screen raster, which
/// a launch reads before its first frame, and as sure to see a damaged or cut file.
class PixelChecksum {
public:
    // The state has no usable value until it is reset; Add must not run before this.
    PixelChecksum() { XXH3_64bits_reset(&m_state); }
    void Add(const void* row, std::size_t bytes) { XXH3_64bits_update(&m_state, row, bytes); }
    std::uint64_t Value() const { return XXH3_64bits_digest(&m_state); }

private:
    XXH3_state_t m_state;
};

// Sixteen digits and the terminating zero make 17 characters. Zero padding keeps the length fixed:
// 0x2a becomes 000000000000002a.
std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::uint32_t Crc(const void* data, std::size_t bytes, std::uint32_t crc = 0) {
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes lengths as uInt: feed big buffers in parts.
    while (bytes > 0) {
        // A part of at most 2^30 bytes fits uInt, and the running crc links the parts: 2.5 GiB
        // goes in as 1, 1 and 0.5 GiB with the same result as one call.
        const auto part = static_cast<uInt>(std::min<std::size_t>(bytes, 1u << 30));
        crc = static_cast<std::uint32_t>(crc32(crc, p, part));
        p += part;
        bytes -= part;
    }
    return crc;
}

}  // namespace

std::string ContentHash(const std::string& bytes) {
    std::uint32_t crc = Crc(bytes.data(), bytes.size());
    // With a null buffer adler32 returns its starting value, which is 1 and not 0.
    uLong adler = adler32(0L, Z_NULL, 0);
    for (std::size_t at = 0; at < bytes.size(); at += 1u << 30)
        adler = adler32(adler, reinterpret_cast<const Bytef*>(bytes.data()) + at,
                        static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30)));
    // The CRC is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    return Hex((static_cast<std::uint64_t>(crc) << 32) | static_cast<std::uint32_t>(adler));
}

RasterDiskCache::RasterDiskCache(std::filesystem::path folder, std::string rasteriser)
    : m_folder(std::move(folder)), m_rasteriser(std::move(rasteriser)) {}

// Rasteriser "r1" and key "a" give "r1|a". A new rasteriser therefore changes the file names, and
// the old files stay unused until Trim removes them.
std::string RasterDiskCache::FullKey(const std::string& key) const {
    return m_rasteriser + "|" + key;
}

std::filesystem::path RasterDiskCache::FileFor(const std::string& key) const {
    const std::string full = FullKey(key);
    return m_folder / (ContentHash(full) + kSuffix);
}

// The three outputs are written only on success. A bad file is merely reported as absent here:
// removing it is left to Load, and its write time is not renewed.
bool RasterDiskCache::Peek(const std::string& key, int& width, int& height,
                           std::uint32_t& format) const {
    std::ifstream in(FileFor(key), std::ios::binary);
    char magic[sizeof kMagic];
    Header h;
    // The order matters: h is looked at only after both reads succeeded. A file that could not be
    // opened fails the first read and ends in the same false.
    if (!in.read(magic, sizeof magic) || !in.read(reinterpret_cast<char*>(&h), sizeof h) ||
        std::memcmp(magic, kMagic, sizeof kMagic) != 0 || h.version != kFormatVersion ||
        h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    format = h.format;
    return true;
}

SDL_Surface* RasterDiskCache::Load(const std::string& key, bool& opaque, SDL_Surface* into) {
    const std::filesystem::path file = FileFor(key);
    std::ifstream in;
    // Unbuffered: the pixels, megabytes, go from the file straight into the texture's memory
    // instead of through the stream's buffer, one row at a time.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(file, std::ios::binary);
    if (!in) return nullptr;  // never stored: the usual miss, nothing to say
    // Common exit for a file that cannot be used: it is removed so that the next launch does not
    // stumble over it again. A failed removal is ignored, since the caller gets null and draws the
    // image either way.
    auto reject = [&](const std::string& why) -> SDL_Surface* {
        in.close();
        std::error_code ec;
        std::filesystem::remove(file, ec);
        Log::Warning("desktop: raster cache file \"" + file.string() + "\" " + why +
                     "; the image is drawn again");
        return nullptr;
    };
    char magic[sizeof kMagic];
    Header h;
    if (!in.read(magic, sizeof magic) || !in.read(reinterpret_cast<char*>(&h), sizeof h))
        return reject("is cut short in its header");
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return reject("is not a raster file");
    if (h.version != kFormatVersion)
        return reject("is of layout " + std::to_string(h.version) + ", not " +
                      std::to_string(kFormatVersion));
    const std::string full = FullKey(key);
    if (h.keyBytes > kMaxKeyBytes)
        return reject("claims a key of " + std::to_string(h.keyBytes) + " bytes");
    std::string stored(h.keyBytes, '\0');
    if (!in.read(stored.data(), static_cast<std::streamsize>(stored.size())))
        return reject("is cut short in its key");
    // Two keys with the same 64-bit hash share one file name, and this comparison keeps one from
    // getting the other's picture. The later Store replaces the file.
    if (stored != full) return reject("holds another raster (another rasteriser or key)");
    // Bounding the sides first keeps the sums below small: 4096 x 4096 pixels of 4 bytes are 64
    // MiB. It also makes the casts to int exact.
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide ||
        SDL_BYTESPERPIXEL(h.format) != 4)
        return reject("claims a raster of " + std::to_string(h.width) + " x " +
                      std::to_string(h.height) + " pixels in format " + std::to_string(h.format));
    const std::uintmax_t rowBytes = std::uintmax_t{h.width} * 4;
    const std::uintmax_t expected = sizeof kMagic + sizeof h + h.keyBytes + rowBytes * h.height;
    std::error_code ec;
    // The exact size is compared before a surface is made, so a cut file or one with extra bytes
    // costs no pixel reads. For 1280 x 720 with a 40-byte key it must be 8 + 32 + 40 + 3,686,400 =
    // 3,686,480 bytes.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size != expected)
        return reject("is " + std::to_string(size) + " bytes, not the " + std::to_string(expected) +
                      " its header gives");
    // If size or format differ, `into` is left alone and a new surface is returned. The caller
    // compares the result with `into` to know whether it has a surface to free.
    const bool fits = into && into->w == static_cast<int>(h.width) &&
                      into->h == static_cast<int>(h.height) && into->format->format == h.format;
    SDL_Surface* s = fits
                         ? into
                         : SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width),
                                                          static_cast<int>(h.height), 32, h.format);
    if (!s) return reject(std::string("cannot be held: ") + SDL_GetError());
    // Frees only a surface made here. `into` stays the caller's, though its pixels may already be
    // partly overwritten when null comes back.
    auto drop = [&](const std::string& why) {
        if (s != into) SDL_FreeSurface(s);
        return reject(why);
    };
    PixelChecksum checksum;
    // One read suffices when the surface has no padding between rows. Otherwise each row is placed
    // by the pitch, and the padding stays out of the checksum, as in Store.
    if (static_cast<std::uintmax_t>(s->pitch) == rowBytes) {  // rows packed, as in the file
        if (!in.read(static_cast<char*>(s->pixels),
                     static_cast<std::streamsize>(rowBytes * h.height)))
            return drop("is cut short in its pixels");
        checksum.Add(s->pixels, rowBytes * h.height);
    } else {
        for (std::uint32_t y = 0; y < h.height; ++y) {
            char* row = static_cast<char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            if (!in.read(row, static_cast<std::streamsize>(rowBytes)))
                return drop("is cut short in its pixels");
            checksum.Add(row, rowBytes);
        }
    }
    if (checksum.Value() != h.checksum) return drop("has damaged pixels (their checksum differs)");
    // Set after the last check, so a failed Load leaves the caller's value as it was.
    opaque = h.opaque != 0;
    // Recently used files are the last to go when the folder is trimmed.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
    return s;
}

void RasterDiskCache::Store(const std::string& key, const SDL_Surface& surface, bool opaque) {
    // Load accepts only 4-byte pixels and sides above zero, so other surfaces are not written.
    if (surface.format->BytesPerPixel != 4 || surface.w <= 0 || surface.h <= 0) return;
    const std::string full = FullKey(key);
    const std::filesystem::path file = FileFor(key);
    std::error_code ec;
    // An error is not handled here: if the folder is missing, opening the temporary file fails and
    // gives the warning.
    std::filesystem::create_directories(m_folder, ec);
    const std::size_t rowBytes = static_cast<std::size_t>(surface.w) * 4;
    Header h;
    h.version = kFormatVersion;
    h.keyBytes = static_cast<std::uint32_t>(full.size());
    h.width = static_cast<std::uint32_t>(surface.w);
    h.height = static_cast<std::uint32_t>(surface.h);
    h.format = surface.format->format;
    h.opaque = opaque ? 1 : 0;
    PixelChecksum checksum;
    for (int y = 0; y < surface.h; ++y)
        checksum.Add(static_cast<const char*>(surface.pixels) +
                         static_cast<std::ptrdiff_t>(y) * surface.pitch,
                     rowBytes);
    // The header precedes the pixels in the file, so the rows are walked once for the checksum and
    // again for writing.
    h.checksum = checksum.Value();
    // A name of this process and thread: two writers never share a temporary file.
    const std::filesystem::path temporary =
        file.string() + ".tmp" + std::to_string(::getpid()) + "-" +
        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(full.data(), static_cast<std::streamsize>(full.size()));
        for (int y = 0; y < surface.h; ++y)
            out.write(static_cast<const char*>(surface.pixels) +
                          static_cast<std::ptrdiff_t>(y) * surface.pitch,
                      static_cast<std::streamsize>(rowBytes));
        // Closing flushes the last buffered bytes, so a full disk may show only now. Stream errors
        // stick, which lets the one test below cover every write above.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            Log::Warning("desktop: cannot write the raster cache file \"" + temporary.string() +
                         "\"");
            return;
        }
    }
    // The temporary file lies in the same folder, so the rename swaps it in at once and replaces
    // an older raster of this key.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return;
    }
    // The same sum Load expects. Storing over an existing file counts its size twice in m_bytes;
    // the recount in Trim corrects that before anything is deleted.
    Trim(sizeof kMagic + sizeof h + full.size() + rowBytes * static_cast<std::size_t>(surface.h));
}

// The first call counts the folder, which already holds the new file, so `added` is used only from
// the second call on. The lock is held through listing and deleting, so two threads do not trim at
// once.
void RasterDiskCache::Trim(std::uintmax_t added) {
    std::lock_guard lock(m_mutex);
    namespace fs = std::filesystem;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uintmax_t bytes;
    };
    std::vector<Entry> entries;
    // Rebuilds both the entries and m_bytes from the disk. A file that vanishes during the walk is
    // skipped, and increment sets ec anew, so one bad entry does not end the loop.
    auto list = [&] {
        entries.clear();
        m_bytes = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(m_folder, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::uintmax_t bytes = it->file_size(ec);
            if (ec) continue;
            entries.push_back({it->path(), it->last_write_time(ec), bytes});
            m_bytes += bytes;
        }
    };
    if (!m_sized) {
        list();
        m_sized = true;
    } else {
        m_bytes += added;
    }
    if (m_bytes <= kMaxBytes) return;
    list();  // another process may have added or trimmed
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : entries) {
        // From a limit of 128 MiB this deletes down to 96 MiB, leaving 32 MiB of new rasters
        // before the next trim.
        if (m_bytes <= kMaxBytes * kTrimToPercent / 100) break;
        std::error_code ec;
        // Subtracted only if this call removed the file. One already gone stays in the count until
        // the next listing.
        if (fs::remove(e.path, ec)) m_bytes -= e.bytes;
    }
}

}  // namespace lh::desktop
