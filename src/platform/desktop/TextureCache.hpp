#pragma once
// Internal to lh_desktop. Textures of the art, rasterised at the size they are drawn.
//
// The software renderer blits an image fast only when it is drawn at its own size (no
// scaling) and in the target's pixel format, so every SVG is rasterised at the pixel size it
// appears on the screen. Rasterising is slow (a full-screen background takes tens of
// milliseconds), so it runs on worker threads: a draw at a new size uses the nearest raster
// there is, scaled, and asks for an exact one once the size has held for a few frames (a
// camera zoom passes through many sizes and settles on one). PNG images load once at their
// own size.

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/desktop/RasterDiskCache.hpp"
#include "platform/render/Sprite.hpp"

namespace lh::desktop {

/// How an image is made up beyond its size, for TextureCache::Get.
struct TextureLook {
    /// Above 0: the image as a 9-slice panel, corners of `border` image pixels times this,
    /// composed once on a worker so a panel is one blit.
    float borderScale = 0;
    /// The 9-slice border, in pixels of the image.
    SpriteBorder border;
    /// A tint baked into the pixels (a tinted blit is several times slower than a plain one).
    /// A tint is baked once it has held for TextureCache::kStableFrames, so a fading colour does
    /// not make a raster per frame; until then the view is untinted and says so. The image's
    /// very first look is made with its tint at once (no plain raster is held beside it).
    Color tint;
    /// Whole degrees, clockwise on the screen: the image rasterised already turned (and
    /// mirrored by the flips, before turning), so the blit neither turns nor scales. The view
    /// is then the turned image's bounding box. Turned looks are made only once they have held
    /// for TextureCache::kStableFrames (a fast animation turns a limb anew every frame); until
    /// then the view has no texture and the drawer turns the upright image itself.
    int degrees = 0;
    bool flipX = false, flipY = false;
};

/// Rasters of images by path and size, made off the main thread. Get, BeginFrame and WaitIdle
/// are main-thread only (they touch the renderer); the workers touch only the job queue.
class TextureCache {
public:
    /// Frames a new size must hold before an exact raster is made for it.
    static constexpr int kStableFrames = 4;
    /// Frames after which a raster nobody drew is freed.
    static constexpr int kEvictFrames = 180;
    /// Rasters of at least kLargeRasterBytes go sooner, after this many frames undrawn: a
    /// background left at its last zoom, or a full-screen panel's stand-in once its tinted look
    /// is baked, would each hold megabytes for seconds, and making one again mostly reads it
    /// back from the disk cache.
    static constexpr int kLargeEvictFrames = 30;
    static constexpr std::size_t kLargeRasterBytes = 1u << 20;  ///< a 512 x 512 raster
    /// Rasters kept per image at most (the least recently drawn goes first).
    static constexpr std::size_t kMaxRastersPerImage = 4;
    /// Largest raster side in pixels; larger requests are clamped and scaled on drawing.
    static constexpr int kMaxSide = 4096;
    /// A first raster larger than this many pixels is preceded by one a quarter its size, made
    /// in a fraction of the time, so a big background shows from the first frames on.
    static constexpr int kPreviewPixels = 256 * 1024;

    /// A texture to draw an image with.
    struct View {
        SDL_Texture* texture = nullptr;  ///< null: nothing to draw yet (or the image failed)
        int width = 0, height = 0;       ///< the texture's size in pixels
        /// True when the texture has exactly the requested size (a 1:1 blit).
        bool exact = false;
        /// True when the look's tint is in the pixels already; otherwise the drawer tints.
        bool tinted = true;
    };
    /// How an image is made up beyond its size.
    using Look = TextureLook;

    /// Makes textures for `renderer`, which draws in `targetFormat`, with `workers` rasterising
    /// threads (at least 1). Images with transparency get the format with alpha laid out as the
    /// target (TextureFormatFor); opaque ones get the target's own, so their blits are copies.
    /// SVG rasters are also kept in files of `diskFolder` and read from there by later runs
    /// (RasterDiskCache); none when it is empty.
    TextureCache(SDL_Renderer& renderer, std::uint32_t targetFormat, int workers = 2,
                 std::filesystem::path diskFolder = {});
    /// Stops the workers and frees every texture.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The image at `path` (an SVG or PNG file) for drawing at `width` x `height` pixels, made
    /// up as `look` says. An image that cannot be read logs one error and never draws.
    View Get(const std::filesystem::path& path, int width, int height, const Look& look = {});
    /// True once a raster of the image was made and had no transparent pixel.
    bool KnownOpaque(const std::filesystem::path& path) const;
    /// Size of the image in its own pixels; false when it cannot be read.
    bool NaturalSize(const std::filesystem::path& path, int& width, int& height);
    /// Call once per frame before drawing: uploads finished rasters, frees unused ones.
    void BeginFrame();
    /// Blocks until every raster asked for so far is made and uploaded, including the exact
    /// ones that the stability rule holds back (screenshots and tests want the final look).
    void WaitIdle();
    /// Bytes of pixels held in textures.
    std::size_t TextureBytes() const { return m_textureBytes; }
    /// Rasters made since the cache was created (read from the disk cache included).
    std::uint64_t RastersMade() const { return m_rastersMade; }
    /// Rasters read from the disk cache instead of drawn (any thread may have counted).
    std::uint64_t RastersFromDisk() const { return m_fromDisk; }
    /// Draws since the last BeginFrame that had no texture at all yet.
    int missedThisFrame() const { return m_missed; }

private:
    struct Raster {
        int width = 0, height = 0;  // as asked for (a turned raster is larger)
        int textureWidth = 0, textureHeight = 0;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;   // drawn, exactly or standing in for another size
        std::uint64_t lastExact = 0;  // drawn at its own size
        std::uint64_t id = 0;         // unique in the cache
        std::size_t Bytes() const {
            return static_cast<std::size_t>(textureWidth) * textureHeight * 4;
        }
        /// Frames it may go undrawn before it is freed.
        int Keep() const { return Bytes() >= kLargeRasterBytes ? kLargeEvictFrames : kEvictFrames; }
    };
    struct Wish {
        int width = 0, height = 0;
        int streak = 0;
        std::uint64_t lastFrame = 0;
    };
    struct Image {
        bool read = false;
        bool failed = false;
        bool svg = false;
        int naturalWidth = 0, naturalHeight = 0;
        std::shared_ptr<const std::string> bytes;  // the whole file
        std::string contentHash;                   // of the bytes, for the disk cache
        bool opaque = false;                       // its last raster had no transparency
        std::vector<Raster> rasters;
        std::vector<Wish> wishes;
        std::vector<std::pair<int, int>> pending;  // sizes being rasterised
        Look look;                 // a variant of the file: a 9-slice composition, a baked tint
        bool tintedFirst = false;  // its first look was asked for tinted and made so directly
        std::string key;           // the path, and the variant's fields: named so in the log
    };
    /// What tells a variant of a file from another, as whole numbers: border and scale in
    /// thousandths, the tint in bytes (finer than any visible difference).
    struct VariantKey {
        bool nine = false, tint = false, turn = false, flipX = false, flipY = false;
        int degrees = 0;
        long border[5] = {};  // left, bottom, right, top, scale
        std::uint8_t rgba[4] = {};
        bool operator==(const VariantKey&) const = default;
    };
    struct VariantKeyHash {
        std::size_t operator()(const VariantKey& k) const;
    };
    /// A file's image and its variants, found with one look-up of the path per Get.
    struct Entry {
        Image base;
        std::unordered_map<VariantKey, Image, VariantKeyHash> variants;
        /// How long a tinted variant has been asked for, by its key.
        std::unordered_map<VariantKey, Wish, VariantKeyHash> tintWishes;
    };
    /// A texture made on the main thread and locked, whose pixels a worker writes (software
    /// renderer only: there a texture is plain memory, and writing it in place spares holding
    /// every raster twice, as a surface and as its texture, while it is uploaded).
    struct Target {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // over the texture's memory; freeing it frees no pixels
    };
    struct Job {
        Image* image = nullptr;  // m_images never drops an entry, so this stays valid
        std::shared_ptr<const std::string> bytes;
        bool svg = false;
        int width = 0, height = 0;
        int naturalWidth = 0, naturalHeight = 0;  // for an SVG without a viewBox
        Look look;
        std::string diskKey;  // the raster's key in the disk cache; empty: not kept there
        Target target;
    };
    struct Result {
        Image* image = nullptr;
        int width = 0, height = 0;
        SDL_Surface* surface = nullptr;  // in m_opaqueFormat when opaque, else m_format
        bool opaque = false;
        std::string error;
        Target target;  // the job's; `surface` is target.pixels when the raster went there
    };

    Entry& ReadImage(const std::filesystem::path& path);
    static VariantKey KeyOf(const Image& base, const Look& look);
    Image& Variant(Entry& entry, const VariantKey& key, const Look& look);
    View Lookup(Image& image, int width, int height);
    void Request(Image& image, int width, int height);
    void Upload(Result& result);
    Target MakeTarget(const Image& image, int width, int height, const std::string& diskKey);
    static void Discard(Result& result);
    void FreeUndrawn();
    void WorkerLoop();
    Result Rasterise(const Job& job) const;
    Result Draw(const Job& job) const;
    std::string DiskKey(const Image& image, int width, int height) const;
    static SDL_Surface* Compose(SDL_Surface& raster, const Job& job);

    SDL_Renderer& m_renderer;
    const std::uint32_t m_format;                     // with alpha
    const std::uint32_t m_opaqueFormat;               // the target's
    std::unique_ptr<RasterDiskCache> m_disk;          // thread-safe itself; null without a folder
    std::unordered_map<std::string, Entry> m_images;  // by path
    std::uint64_t m_frame = 1;
    /// When each raster would be freed if it was not drawn again: a frame at or before its
    /// true one (a draw only moves that later), so BeginFrame looks only at rasters whose frame
    /// has come rather than at every raster of every image.
    struct Due {
        std::uint64_t frame = 0;
        Image* image = nullptr;  // m_images never drops an entry, so this stays valid
        std::uint64_t raster = 0;
        bool operator>(const Due& other) const { return frame > other.frame; }
    };
    std::priority_queue<Due, std::vector<Due>, std::greater<>> m_due;
    std::uint64_t m_rasterIds = 0;
    bool m_writeInPlace = false;  // the renderer is SDL's software one
    std::size_t m_textureBytes = 0;
    std::uint64_t m_rastersMade = 0;
    int m_missed = 0;

    // Shared with the workers, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_resultReady;
    std::deque<Job> m_jobs;
    std::vector<Result> m_results;
    int m_busy = 0;  // jobs taken by a worker and not yet in m_results
    mutable std::atomic<std::uint64_t> m_fromDisk{0};  // counted by the workers
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

/// The 32-bit format with alpha whose colour layout matches `targetFormat`, so a blit onto the
/// target needs no swizzle: ARGB8888 for XRGB targets, ABGR8888 for XBGR ones.
std::uint32_t TextureFormatFor(std::uint32_t targetFormat);

/// The text of an SVG file drawn `width` x `height` pixels large, mirrored by the flips and then
/// turned `degrees` clockwise about its centre, in a canvas the size of the turned picture's
/// bounding box (returned in `canvasWidth`, `canvasHeight`). Empty when the file has no <svg>.
std::string TurnSvg(const std::string& svg, int width, int height, int naturalWidth,
                    int naturalHeight, int degrees, bool flipX, bool flipY, int& canvasWidth,
                    int& canvasHeight);

/// The text of an SVG file with its root element resized to `width` x `height` pixels and its
/// aspect ratio let go, so a rasteriser draws it at exactly that size. Empty when the file has
/// no <svg> element.
std::string ResizeSvg(const std::string& svg, int width, int height, int naturalWidth,
                      int naturalHeight);

}  // namespace lh::desktop
