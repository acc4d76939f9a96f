/*
 * Turns PNG and SVG files into SDL textures at the sizes and looks asked for, drawing the pixels
 * on worker threads. Get reads a file once, picks the variant for its look, and Lookup answers
 * with an exact raster, the nearest one or nothing, queueing a job through Request when one is
 * due. Workers take the pixels from the disk cache or draw them, and BeginFrame uploads the
 * results on the caller's thread. The mutex covers the job queue, results, busy count and stop
 * flag; images and textures stay with the calling thread. BeginFrame opens each frame, because
 * streaks and eviction are counted in its frame number.
 */
#include "platform/desktop/TextureCache.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/core/Log.hpp"
#include "platform/desktop/ImageLibrary.hpp"
#include "platform/render/Sprite.hpp"

namespace lh::desktop {

namespace {

/// True when the SDL_image loaded is the one the game was built against, whose version names
/// the rasters in the disk cache: another one's rasters are drawn but not kept under that name
/// (said once), so every file the cache holds was drawn by the SDL_image its key names.
bool DrawnByBuiltVersion() {
    // A local static is initialised once even when several workers arrive together, so the warning
    // cannot repeat. A library that fails to load also leaves the answer false for the rest of the
    // run.
    static const bool same = [] {
        std::string error;
        const ImageLibrary* image = ImageLibrary::Get(error);
        if (!image) return false;
        if (image->version == ImageLibrary::BuiltVersion()) return true;
        Log::Warning("desktop: SDL_image " + image->version + " is not the " +
                     ImageLibrary::BuiltVersion() +
                     " the game was built with; its rasters are not kept on disk");
        return false;
    }();
    return same;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Removes attribute `name` (with its value) from the text of a tag; true when it was there.
bool EraseAttribute(std::string& tag, std::string_view name) {
    // Keeps searching after a false hit. In ` stroke-width="2" width="10"` the first "width"
    // follows a dash instead of a space and is passed over; the second one is taken.
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        std::size_t close = tag.find(tag[i], i + 1);
        // A value whose quote never closes leaves the tag untouched.
        if (close == std::string::npos) return false;
        // The space before the name goes too, so ` width="10"` loses all eleven characters and its
        // neighbours keep their own separators.
        tag.erase(at - 1, close + 1 - (at - 1));
        return true;
    }
    return false;
}

bool HasAttribute(const std::string& tag, std::string_view name) {
    // EraseAttribute removes what it finds, so the test runs on a copy.
    std::string copy = tag;
    return EraseAttribute(copy, name);
}

/// Multiplies every pixel of a 32-bit surface with alpha by the colour.
void Multiply(SDL_Surface& s, const Color& c) {
    const SDL_PixelFormat& f = *s.format;
    // Factors run from 0 to 256, not 255, so that the shift by 8 below divides exactly: a factor
    // of 1 keeps 255 at 255 (255 * 256 >> 8), and 0.5 turns 200 into 100.
    const Uint32 k[4] = {static_cast<Uint32>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 256)),
                         static_cast<Uint32>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 256)),
                         static_cast<Uint32>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 256)),
                         static_cast<Uint32>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 256))};
    const Uint32 mask[4] = {f.Rmask, f.Gmask, f.Bmask, f.Amask};
    const Uint8 shift[4] = {f.Rshift, f.Gshift, f.Bshift, f.Ashift};
    for (int y = 0; y < s.h; ++y) {
        // The pitch is in bytes and may include padding, so the row address is worked out on a
        // byte pointer before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) +
                                              static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            Uint32 p = row[x], out = 0;
            for (int i = 0; i < 4; ++i) {
                // A format without alpha has a zero mask there; that channel is skipped and its
                // bits stay zero.
                if (!mask[i]) continue;
                Uint32 v = (p & mask[i]) >> shift[i];
                out |= (((v * k[i]) >> 8) << shift[i]) & mask[i];
            }
            row[x] = out;
        }
    }
}

// Alpha must have every bit of its mask set: a single pixel at 254 of 255 makes the image
// translucent and ends the scan.
bool AllOpaque(const SDL_Surface& s) {
    if (!s.format->Amask) return true;
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & s.format->Amask) != s.format->Amask) return false;
    }
    return true;
}

}  // namespace

// Picks the alpha format with the target's channel order, so BGR888 gives ABGR8888 and pixels need
// no reordering when drawn. The remaining formats, RGB888 among them, get ARGB8888.
std::uint32_t TextureFormatFor(std::uint32_t targetFormat) {
    switch (targetFormat) {
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888: return SDL_PIXELFORMAT_ABGR8888;
        case SDL_PIXELFORMAT_RGBA8888:
        case SDL_PIXELFORMAT_RGBX8888: return SDL_PIXELFORMAT_RGBA8888;
        case SDL_PIXELFORMAT_BGRA8888:
        case SDL_PIXELFORMAT_BGRX8888: return SDL_PIXELFORMAT_BGRA8888;
        default: return SDL_PIXELFORMAT_ARGB8888;
    }
}

// Gives the root tag a new pixel size and leaves the rest of the text alone. Returns an empty
// string when there is no root tag or it never closes, which Draw reports as an error.
std::string ResizeSvg(const std::string& svg, int width, int height, int naturalWidth,
                      int naturalHeight) {
    std::size_t open = svg.find("<svg");
    if (open == std::string::npos) return {};
    std::size_t close = open;
    char quote = 0;
    // A '>' inside a quoted value does not end the tag, so quotes are tracked. Within one kind of
    // quote the other kind is an ordinary character.
    for (close = open; close < svg.size(); ++close) {
        char c = svg[close];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (close >= svg.size()) return {};
    // The slash of a self-closing tag is cut off here and put back after the attributes; left in
    // the middle it would break the tag.
    bool selfClosing = close > open && svg[close - 1] == '/';
    std::string tag = svg.substr(open + 4, close - open - 4 - (selfClosing ? 1 : 0));
    // The old attributes must go before the new ones are added, since XML does not allow the same
    // attribute twice in a tag.
    EraseAttribute(tag, "width");
    EraseAttribute(tag, "height");
    EraseAttribute(tag, "preserveAspectRatio");
    // With "none" the drawing stretches to fill both sides, even when the requested proportions
    // differ from its own.
    std::string extra = " width=\"" + std::to_string(width) + "\" height=\"" +
                        std::to_string(height) + "\" preserveAspectRatio=\"none\"";
    // Without a viewBox the drawing would not scale with the new size.
    if (!HasAttribute(tag, "viewBox"))
        extra += " viewBox=\"0 0 " + std::to_string(naturalWidth) + " " +
                 std::to_string(naturalHeight) + "\"";
    return svg.substr(0, open) + "<svg" + extra + tag + (selfClosing ? "/" : "") +
           svg.substr(close);
}

// Draws the image at width x height, flipped and turned about its centre, on a canvas just large
// enough to hold it. The canvas size is returned through the last two parameters, which stay unset
// when the result is empty.
std::string TurnSvg(const std::string& svg, int width, int height, int naturalWidth,
                    int naturalHeight, int degrees, bool flipX, bool flipY, int& canvasWidth,
                    int& canvasHeight) {
    std::size_t open = svg.find("<svg");
    if (open == std::string::npos) return {};
    std::size_t close = svg.find('>', open);
    std::size_t end = svg.rfind("</svg>");
    if (close == std::string::npos || end == std::string::npos || end < close) return {};
    std::string tag = svg.substr(open, close - open);
    // The drawing's own coordinates: its viewBox, else its natural size.
    double vx = 0, vy = 0, vw = naturalWidth, vh = naturalHeight;
    for (std::size_t at = tag.find("viewBox"); at != std::string::npos;) {
        std::size_t q = tag.find_first_of("\"'", at);
        if (q == std::string::npos) break;
        std::string box = tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1);
        // The numbers of a viewBox may be separated by commas or spaces; the stream reads only
        // spaces.
        std::replace(box.begin(), box.end(), ',', ' ');
        std::istringstream in(box);
        double a, b, c, d;
        // Only four readable numbers with a positive size replace the natural size. A zero width
        // or height would end up as a divisor in the scale below.
        if (in >> a >> b >> c >> d && c > 0 && d > 0) vx = a, vy = b, vw = c, vh = d;
        break;
    }
    const double radians = degrees * 3.14159265358979 / 180;
    const double cs = std::fabs(std::cos(radians)), sn = std::fabs(std::sin(radians));
    // The box around the turned image: 100x50 at 90 degrees gives 50x100. The small subtraction
    // absorbs rounding in the cosine, which is not quite zero at 90 degrees and would otherwise
    // push 50 up to 51.
    canvasWidth = std::max(1, static_cast<int>(std::ceil(width * cs + height * sn - 1e-6)));
    canvasHeight = std::max(1, static_cast<int>(std::ceil(width * sn + height * cs - 1e-6)));
    std::ostringstream g;
    g.precision(10);
    // The transforms apply from right to left: the drawing's centre moves to the origin, is scaled
    // to pixels (negative for a flip), rotated, then moved to the canvas centre. Another order
    // would turn it about the wrong point.
    g << "<g transform=\"translate(" << canvasWidth / 2.0 << " " << canvasHeight / 2.0
      << ") rotate(" << degrees << ") scale(" << (flipX ? -1 : 1) * width / vw << " "
      << (flipY ? -1 : 1) * height / vh << ") translate(" << -(vx + vw / 2) << " " << -(vy + vh / 2)
      << ")\">";
    // The new root's viewBox equals its pixel size, so one unit is one pixel and the group's
    // transform can be written in pixels.
    std::string root = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                       std::to_string(canvasWidth) + "\" height=\"" + std::to_string(canvasHeight) +
                       "\" viewBox=\"0 0 " + std::to_string(canvasWidth) + " " +
                       std::to_string(canvasHeight) + "\">";
    return svg.substr(0, open) + root + g.str() + svg.substr(close + 1, end - close - 1) + "</g>" +
           svg.substr(end);
}

// Opaque rasters use the target's own format when that has 24 colour bits in 4 bytes: for RGB888
// they stay RGB888, while translucent ones become ARGB8888. For other targets both kinds share the
// alpha format.
TextureCache::TextureCache(SDL_Renderer& renderer, std::uint32_t targetFormat, int workers,
                           std::filesystem::path diskFolder)
    : m_renderer(renderer),
      m_format(TextureFormatFor(targetFormat)),
      m_opaqueFormat(SDL_BITSPERPIXEL(targetFormat) == 24 && SDL_BYTESPERPIXEL(targetFormat) == 4
                         ? targetFormat
                         : m_format) {
    SDL_RendererInfo info;
    // The software renderer keeps texture pixels in ordinary memory, so a worker can write into a
    // locked texture. With other renderers the finished surface is uploaded by copy.
    m_writeInPlace = SDL_GetRendererInfo(&renderer, &info) == 0 && info.name &&
                     std::string_view(info.name) == "software";
    if (!diskFolder.empty()) {
        // Another SDL_image may draw the same file otherwise: its rasters are not reused. The
        // rasters are named by the SDL_image the game was built against, so that a launch
        // reading them all needs no SDL_image; only that one's rasters are stored (Rasterise).
        m_disk = std::make_unique<RasterDiskCache>(std::move(diskFolder),
                                                   "SDL_image " + ImageLibrary::BuiltVersion());
    }
    // At least one worker runs, or requests would never finish. The threads start last because
    // they read the formats and the disk cache set up above.
    for (int i = 0; i < std::max(1, workers); ++i) m_workers.emplace_back([this] { WorkerLoop(); });
}

// The workers are stopped and joined first, as they may still be writing into target textures or
// adding results. After the join the queues can be read without the lock.
TextureCache::~TextureCache() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_jobReady.notify_all();
    for (auto& t : m_workers) t.join();
    // A job that was never started still owns its locked target texture; wrapping it in a Result
    // lets Discard free it.
    for (Job& job : m_jobs) {
        Result unmade;
        unmade.target = job.target;
        Discard(unmade);
    }
    for (Result& r : m_results) Discard(r);
    for (auto& [path, entry] : m_images) {
        for (auto& raster : entry.base.rasters) SDL_DestroyTexture(raster.texture);
        for (auto& [key, image] : entry.variants)
            for (auto& raster : image.rasters) SDL_DestroyTexture(raster.texture);
    }
}

// Reads a path once and remembers a failure, so a broken file is logged here once and not
// reopened. Jobs, results and due entries hold pointers to the images, so entries and their
// variants must keep their addresses while the cache lives.
TextureCache::Entry& TextureCache::ReadImage(const std::filesystem::path& path) {
    Entry& entry = m_images.try_emplace(path.native()).first->second;
    Image& image = entry.base;
    if (image.read) return entry;
    image.read = true;
    image.key = path.native();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    Vector2 size;
    std::string error;
    if (!in || !Sprite::ReadImageSize(path, size, error)) {
        Log::Error("desktop: cannot draw \"" + path.string() +
                   "\": " + (error.empty() ? std::string("the file cannot be read") : error));
        image.failed = true;
        return entry;
    }
    image.bytes = std::make_shared<const std::string>(text.str());
    // The content decides, not the file extension. The PNG signature is tested as well because a
    // PNG's own bytes may contain "<svg" by chance or in its metadata.
    image.svg = image.bytes->find("<svg") != std::string::npos &&
                image.bytes->compare(0, 4, "\x89PNG") != 0;
    // Without a hash DiskKey returns an empty key, so PNG rasters never go through the disk cache.
    if (m_disk && image.svg) image.contentHash = ContentHash(*image.bytes);
    // Fractional sizes round up, so a width of 10.2 becomes 11 and one of 0.4 does not vanish.
    image.naturalWidth = static_cast<int>(std::ceil(size.x));
    image.naturalHeight = static_cast<int>(std::ceil(size.y));
    return entry;
}

// Does not read the file: the answer is false until the untinted, unturned base image has a
// raster, and then follows the one uploaded last.
bool TextureCache::KnownOpaque(const std::filesystem::path& path) const {
    auto it = m_images.find(path.native());
    return it != m_images.end() && !it->second.base.rasters.empty() && it->second.base.opaque;
}

bool TextureCache::NaturalSize(const std::filesystem::path& path, int& width, int& height) {
    const Image& image = ReadImage(path).base;
    if (image.failed) return false;
    width = image.naturalWidth;
    height = image.naturalHeight;
    return true;
}

// Queues one job per size: a size already pending is ignored until Upload takes it off the list,
// so callers may ask again each frame.
void TextureCache::Request(Image& image, int width, int height) {
    for (auto& p : image.pending)
        if (p.first == width && p.second == height) return;
    image.pending.emplace_back(width, height);
    std::string diskKey = DiskKey(image, width, height);
    const Target target = MakeTarget(image, width, height, diskKey);
    {
        // The key and the target are made before the lock is taken, so workers wait only for the
        // push. The job shares the file's bytes and can read them without touching the Image.
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{&image, image.bytes, image.svg, width, height, image.naturalWidth,
                             image.naturalHeight, image.look, std::move(diskKey), target});
    }
    m_jobReady.notify_one();
}

// Locks a streaming texture and wraps its pixels in a surface, so that the worker's conversion
// writes straight into the texture. An empty target is a normal answer and means that Upload
// copies instead. Ownership passes to the job and then to its result.
TextureCache::Target TextureCache::MakeTarget(const Image& image, int width, int height,
                                              const std::string& diskKey) {
    // A turned raster's canvas is known only once it is drawn.
    const Look& l = image.look;
    if (!m_writeInPlace || l.degrees != 0 || l.flipX || l.flipY) return {};
    // A PNG raster has the file's own size whatever was asked, so the texture must have it too.
    if (!image.svg) width = image.naturalWidth, height = image.naturalHeight;
    // The format is a guess (an opaque raster has the target's): the last raster's, else the
    // disk cache's header for a big one; a raster that turns out otherwise is uploaded by copy.
    std::uint32_t format = !image.rasters.empty() && image.opaque ? m_opaqueFormat : m_format;
    // A disk key is non-empty only when m_disk exists, so it also guards the Peek. A stored size
    // or format that does not match leaves the guess as it was.
    int storedW = 0, storedH = 0;
    std::uint32_t stored = 0;
    if (image.rasters.empty() && !diskKey.empty() &&
        static_cast<std::size_t>(width) * height * 4 >= kLargeRasterBytes &&
        m_disk->Peek(diskKey, storedW, storedH, stored) && storedW == width && storedH == height &&
        (stored == m_format || stored == m_opaqueFormat))
        format = stored;
    Target t;
    t.texture = SDL_CreateTexture(&m_renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    void* pixels = nullptr;
    int pitch = 0;
    if (t.texture && SDL_LockTexture(t.texture, nullptr, &pixels, &pitch) == 0)
        t.pixels = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, format);
    // If locking or wrapping failed, the texture goes as well: a target either has both parts or
    // neither, and later code tests the pixels alone.
    if (!t.pixels && t.texture) {
        SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
    }
    return t;
}

// The surface may be the target's own wrapper, which must be freed only once. The wrapper goes
// before the texture whose pixels it points to, and the fields are cleared so that a second call
// does nothing.
void TextureCache::Discard(Result& result) {
    if (result.surface != result.target.pixels) SDL_FreeSurface(result.surface);
    SDL_FreeSurface(result.target.pixels);
    if (result.target.texture) SDL_DestroyTexture(result.target.texture);
    result.surface = nullptr;
    result.target = {};
}

namespace {

// Values above 1 count as white too, since Multiply clamps them to 1 and would change nothing.
bool IsWhite(const Color& c) { return c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1; }

// Rounds to the nearest byte, 0.5 to 128, so tints that differ by less than a step share one
// variant.
int TintByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

std::string TintKey(const Color& c) {
    auto byte = [](float v) { return std::to_string(TintByte(v)); };
    return byte(c.r) + "," + byte(c.g) + "," + byte(c.b) + "," + byte(c.a);
}

// Thousandths are finer than any visible difference.
long Milli(float v) { return std::lround(v * 1000); }

void SetTint(std::uint8_t (&rgba)[4], const Color& c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) rgba[i] = static_cast<std::uint8_t>(TintByte(v[i]));
}

}  // namespace

// The flags fill the low five bits, then each value is mixed in by a multiplication, with the
// shift feeding high bits back into the low ones that pick a bucket.
std::size_t TextureCache::VariantKeyHash::operator()(const VariantKey& k) const {
    std::uint64_t h = (k.nine ? 1u : 0u) | (k.tint ? 2u : 0u) | (k.turn ? 4u : 0u) |
                      (k.flipX ? 8u : 0u) | (k.flipY ? 16u : 0u);
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 29); };
    // Going through 32 bits keeps a negative angle from filling the upper half with ones: -90 is
    // mixed in as 4294967206.
    mix(static_cast<std::uint32_t>(k.degrees));
    for (long b : k.border) mix(static_cast<std::uint64_t>(b));
    mix(std::uint64_t{k.rgba[0]} | std::uint64_t{k.rgba[1]} << 8 | std::uint64_t{k.rgba[2]} << 16 |
        std::uint64_t{k.rgba[3]} << 24);
    return static_cast<std::size_t>(h);
}

// Reduces a look to what this cache will bake, leaving the rest at its defaults so that equivalent
// looks compare equal. Borders and turns apply to SVG only, and borders win over a turn. A PNG
// asked for at 90 degrees therefore gets an empty key, and Variant hands back the base image.
TextureCache::VariantKey TextureCache::KeyOf(const Image& base, const Look& look) {
    VariantKey k;
    k.nine = look.borderScale > 0 && base.svg;
    k.tint = !IsWhite(look.tint);
    k.turn = (look.degrees != 0 || look.flipX || look.flipY) && base.svg && !k.nine;
    if (k.nine) {
        const SpriteBorder& b = look.border;
        k.border[0] = Milli(b.left), k.border[1] = Milli(b.bottom), k.border[2] = Milli(b.right);
        k.border[3] = Milli(b.top), k.border[4] = Milli(look.borderScale);
    }
    if (k.tint) SetTint(k.rgba, look.tint);
    if (k.turn) k.degrees = look.degrees, k.flipX = look.flipX, k.flipY = look.flipY;
    return k;
}

TextureCache::Image& TextureCache::Variant(Entry& entry, const VariantKey& key, const Look& look) {
    Image& base = entry.base;
    if (base.failed || (!key.nine && !key.tint && !key.turn)) return base;
    auto found = entry.variants.find(key);
    if (found != entry.variants.end()) return found->second;
    // The copy keeps the shared bytes, the hash and the natural size. Its rasters must be cleared:
    // they are the base's textures, and the destructor would otherwise destroy them twice.
    Image variant = base;
    variant.rasters.clear();
    variant.wishes.clear();
    variant.pending.clear();
    variant.look = look;
    // Parts left out of the key are also taken out of the look, so that Draw and DiskKey do not
    // act on something the key does not tell apart.
    if (!key.nine) variant.look.borderScale = 0;
    if (!key.turn) variant.look.degrees = 0, variant.look.flipX = variant.look.flipY = false;
    // The key text appears in Upload's error messages, where the suffix tells which look failed:
    // one turned by 90 degrees and flipped in x ends in "|r|90x".
    if (key.nine) {
        auto n = [](long v) { return std::to_string(v); };
        variant.key += "|9|" + n(key.border[0]) + "," + n(key.border[1]) + "," + n(key.border[2]) +
                       "," + n(key.border[3]) + "|" + n(key.border[4]);
    }
    if (key.tint) variant.key += "|t|" + TintKey(look.tint);
    if (key.turn)
        variant.key +=
            "|r|" + std::to_string(key.degrees) + (key.flipX ? "x" : "") + (key.flipY ? "y" : "");
    return entry.variants.emplace(key, std::move(variant)).first->second;
}

// A white tint goes straight to its variant. Another tint must hold for kStableFrames frames
// before a texture is made for it; a fade that changes colour each frame would otherwise leave a
// texture per step. A view with tinted false leaves the colouring to the caller.
TextureCache::View TextureCache::Get(const std::filesystem::path& path, int width, int height,
                                     const Look& look) {
    Entry& entry = ReadImage(path);
    if (!IsWhite(look.tint)) {
        // A tint is baked only once it holds; until then the untinted look, tinted by the drawer.
        Look plain = look;
        plain.tint = Color{};
        const VariantKey plainKey = KeyOf(entry.base, plain);
        Image& plainImage = Variant(entry, plainKey, plain);
        VariantKey tintedKey = plainKey;
        tintedKey.tint = true;
        SetTint(tintedKey.rgba, look.tint);
        // A turned variant counts as not yet made here, so its tint always waits to hold.
        bool known = !plainKey.turn && entry.variants.contains(tintedKey);
        const bool turned = look.degrees != 0 || look.flipX || look.flipY;
        if (!known && !turned && !plainImage.tintedFirst && plainImage.rasters.empty() &&
            plainImage.pending.empty()) {
            // The first look comes tinted at once: a plain raster made to stand in for a few
            // frames would stay beside the tinted one (megabytes for a full-screen panel).
            plainImage.tintedFirst = true;
            // The exception is spent on the first colour only. A second colour on the same look
            // finds tintedFirst set and has to wait out its streak.
            known = true;
        }
        Wish& w = entry.tintWishes[tintedKey];
        // Counts frames in a row, once per frame however often the image is drawn: asked for in
        // frames 10, 11 and 11 again the streak is 2, and after a gap, frame 13 starts from 1.
        if (w.lastFrame + 1 == m_frame)
            ++w.streak;
        else if (w.lastFrame != m_frame)
            w.streak = 1;
        w.lastFrame = m_frame;
        if (!known && w.streak < kStableFrames) {
            View v = Lookup(plainImage, width, height);
            v.tinted = false;
            return v;
        }
        Image& image = Variant(entry, tintedKey, look);
        View v = Lookup(image, width, height);
        if (v.texture) return v;
        // The test for a pending job matters: if the tinted raster failed, nothing is pending any
        // more and the plain look below is tried.
        if (!turned && plainImage.tintedFirst && plainImage.rasters.empty() &&
            plainImage.pending.empty() && !image.pending.empty())
            return v;  // the tinted first look is on its way; no plain one is made meanwhile
        View fallback = Lookup(plainImage, width, height);
        fallback.tinted = false;
        return fallback;
    }
    return Lookup(Variant(entry, KeyOf(entry.base, look), look), width, height);
}

// Returns an exact raster, else the nearest one marked as not exact, else an empty view. It never
// waits: missing sizes are queued and turn up after a later upload.
TextureCache::View TextureCache::Lookup(Image& image, int width, int height) {
    if (image.failed) return {};
    if (!image.svg) {
        // A PNG has one raster, its own size.
        width = image.naturalWidth;
        height = image.naturalHeight;
    }
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);

    for (Raster& r : image.rasters)
        if (r.width == width && r.height == height) {
            r.lastUsed = r.lastExact = m_frame;
            return {r.texture, r.textureWidth, r.textureHeight, true};
        }
    // No exact one: only now the distances, whose logarithms cost more than the search.
    Raster* nearest = nullptr;
    double best = 0;
    const bool turned = image.look.degrees != 0 || image.look.flipX || image.look.flipY;
    for (Raster& r : image.rasters) {
        // Logarithms of the ratios treat twice and half the size alike: for 100 wanted, 200 and 50
        // are equally far, where a plain difference would favour 50.
        double d = std::fabs(std::log(static_cast<double>(r.width) / width)) +
                   std::fabs(std::log(static_cast<double>(r.height) / height));
        if (!nearest || d < best) {
            nearest = &r;
            best = d;
        }
    }

    // A large SVG is also asked for at a quarter of each side, 800x600 as 200x150 for instance,
    // and that job is queued first. With a sixteenth of the pixels it can stand in while the full
    // size is drawn.
    if (image.rasters.empty() && image.pending.empty() && !turned) {
        // The first look is never held back.
        if (image.svg && image.look.borderScale <= 0 && width * height > kPreviewPixels)
            Request(image, std::max(1, width / 4), std::max(1, height / 4));
        Request(image, width, height);
    } else if (image.svg) {
        auto wish = std::find_if(image.wishes.begin(), image.wishes.end(), [&](const Wish& w) {
            return w.width == width && w.height == height;
        });
        if (wish == image.wishes.end()) {
            // A size not asked for two frames counts from 1 again, as a new one does.
            std::erase_if(image.wishes, [&](const Wish& w) { return w.lastFrame + 2 < m_frame; });
            wish = image.wishes.insert(image.wishes.end(), Wish{width, height, 0, 0});
        }
        if (wish->lastFrame + 1 == m_frame)
            ++wish->streak;
        else if (wish->lastFrame != m_frame)
            wish->streak = 1;
        wish->lastFrame = m_frame;
        // While the size changes each frame, as in a zoom, no streak grows and the nearest raster
        // stands in. Asking again past the threshold is harmless, since Request ignores a pending
        // size.
        if (wish->streak >= kStableFrames) Request(image, width, height);
    }
    // Another angle is no stand-in for this one: the drawer turns the upright image instead.
    if (turned) return {};
    if (!nearest) {
        // Reset by BeginFrame, so it counts this frame's lookups that had nothing to show. Turned
        // looks have already returned and are not included.
        ++m_missed;
        return {};
    }
    // The pointer leads into image.rasters, so nothing between the search and this line may add or
    // erase rasters; Request only queues.
    nearest->lastUsed = m_frame;
    return {nearest->texture, nearest->textureWidth, nearest->textureHeight, false};
}

// Makes a finished result into a raster and takes over everything it owns; each way out passes
// through Discard. It uses the renderer, so it must stay off the workers.
void TextureCache::Upload(Result& result) {
    Image& image = *result.image;
    std::erase(image.pending, std::make_pair(result.width, result.height));
    if (!result.surface) {
        Discard(result);
        // A failed size does not spoil an image that already has rasters: they go on standing in.
        // Only an image with none is given up for good.
        if (image.rasters.empty()) {
            Log::Error("desktop: cannot draw \"" + image.key + "\": " + result.error);
            image.failed = true;
        }
        return;
    }
    int w = result.surface->w, h = result.surface->h;
    bool opaque = !SDL_ISPIXELFORMAT_ALPHA(result.surface->format->format) || result.opaque;
    if (image.svg && static_cast<std::size_t>(w) * h * 4 >= kLargeRasterBytes) {
        // A zoom leaves behind the sizes it passed through: a big raster of the image that was
        // not drawn at its own size last frame (only standing in) goes as soon as the new size
        // is up, before the new texture is made, not kLargeEvictFrames later.
        std::erase_if(image.rasters, [&](Raster& r) {
            // A raster drawn at its own size in the last frame or this one stays, and so does one
            // used at all this frame. In frame 20, lastExact 19 keeps it and 18 lets it go.
            if (r.Bytes() < kLargeRasterBytes || r.lastExact + 1 >= m_frame ||
                r.lastUsed == m_frame)
                return false;
            m_textureBytes -= r.Bytes();
            SDL_DestroyTexture(r.texture);
            return true;
        });
    }
    SDL_Texture* texture = nullptr;
    // The worker wrote into the locked texture, so unlocking is the whole upload. The exchange
    // takes the texture out of the result before Discard would destroy it.
    if (result.target.pixels && result.surface == result.target.pixels) {
        SDL_UnlockTexture(result.target.texture);
        texture = std::exchange(result.target.texture, nullptr);
    } else {
        Result unused;  // the target did not fit the raster: its memory goes before the copy
        unused.target = std::exchange(result.target, {});
        Discard(unused);
        texture = SDL_CreateTexture(&m_renderer, result.surface->format->format,
                                    SDL_TEXTUREACCESS_STATIC, w, h);
        if (texture && SDL_UpdateTexture(texture, nullptr, result.surface->pixels,
                                         result.surface->pitch) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    Discard(result);
    if (!texture) {
        Log::Error("desktop: no texture for \"" + image.key + "\": " + SDL_GetError());
        if (image.rasters.empty()) image.failed = true;
        return;
    }
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Makes room by dropping the raster unused for longest, before the new one is added, so the
    // list never exceeds the limit.
    if (image.rasters.size() >= kMaxRastersPerImage) {
        auto oldest = std::min_element(image.rasters.begin(), image.rasters.end(),
                                       [](auto& a, auto& b) { return a.lastUsed < b.lastUsed; });
        m_textureBytes -= oldest->Bytes();
        SDL_DestroyTexture(oldest->texture);
        image.rasters.erase(oldest);
    }
    // Stores the size asked for beside the real one, because Lookup matches the first: 100x50
    // turned by 90 degrees is found as 100x50 though its texture is 50x100.
    const Raster& added = image.rasters.emplace_back(
        Raster{result.width, result.height, w, h, texture, m_frame, 0, ++m_rasterIds});
    image.opaque = opaque;
    m_textureBytes += added.Bytes();
    // The raster is named by its id, as its place in the list can change. With a Keep of 100, one
    // made in frame 10 is first checked in frame 111.
    m_due.push(Due{m_frame + added.Keep() + 1, &image, added.id});
    ++m_rastersMade;
}

// The frame number advances first, so that uploads count as belonging to the new frame. Results
// are swapped out under the lock and uploaded after it, which lets workers continue meanwhile.
void TextureCache::BeginFrame() {
    ++m_frame;
    m_missed = 0;
    std::vector<Result> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_results);
    }
    for (Result& r : done) Upload(r);
    FreeUndrawn();
}

// Looks only at rasters whose check is due instead of going through all images each frame. Drawing
// does not update the queue; the true last use is read here.
void TextureCache::FreeUndrawn() {
    while (!m_due.empty() && m_due.top().frame <= m_frame) {
        const Due due = m_due.top();
        m_due.pop();
        auto& rasters = due.image->rasters;
        auto r = std::find_if(rasters.begin(), rasters.end(),
                              [&](const Raster& x) { return x.id == due.raster; });
        if (r == rasters.end()) continue;  // freed already
        // With a Keep of 100, a raster checked in frame 111 but last drawn in frame 50 goes back
        // in for frame 151. That is always later than the current frame, so the loop ends.
        const std::uint64_t freeAt = r->lastUsed + r->Keep() + 1;
        if (freeAt > m_frame) {
            m_due.push(Due{freeAt, due.image, due.raster});  // drawn since
            continue;
        }
        m_textureBytes -= r->Bytes();
        SDL_DestroyTexture(r->texture);
        rasters.erase(r);
    }
}

// Blocks until the queue is empty and the workers are idle, then uploads the results, so that
// sizes asked for this frame can be drawn exactly. Wishes from earlier frames are dropped.
void TextureCache::WaitIdle() {
    // Sizes still proving themselves stable are made now as well.
    auto ask = [this](Image& image) {
        for (const Wish& w : image.wishes)
            if (w.lastFrame == m_frame) Request(image, w.width, w.height);
        image.wishes.clear();
    };
    for (auto& [path, entry] : m_images) {
        ask(entry.base);
        for (auto& [key, image] : entry.variants) ask(image);
    }
    std::vector<Result> done;
    {
        std::unique_lock lock(m_mutex);
        // Both tests are needed: a worker takes its job off the queue before drawing it, so an
        // empty queue can still have a result to come.
        m_resultReady.wait(lock, [&] { return m_jobs.empty() && m_busy == 0; });
        done.swap(m_results);
    }
    for (Result& r : done) Upload(r);
}

void TextureCache::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            // Stopping comes before taking work, so jobs still queued stay there for the
            // destructor to free.
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Raised under the same lock as the pop, so WaitIdle can never see the job neither
            // queued nor busy.
            ++m_busy;
        }
        Result result = Rasterise(job);
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
            m_results.push_back(std::move(result));  // after a stop, freed by the destructor
            if (m_stop) return;
        }
        m_resultReady.notify_all();
    }
}

// Cuts the drawn image into nine parts along its borders: corners keep their scale, edges and
// middle stretch to the panel's size. The caller owns the returned surface and still has to free
// the raster; null means SDL could not make a surface.
SDL_Surface* TextureCache::Compose(SDL_Surface& raster, const Job& job) {
    SDL_Surface* panel =
        SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!panel) return nullptr;
    SDL_Surface* source = SDL_ConvertSurfaceFormat(&raster, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!source) {
        SDL_FreeSurface(panel);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);  // copy alpha, do not blend it
    const SpriteBorder& b = job.look.border;
    // Corners as drawn: scaled, but never more than half the panel.
    float scale = job.look.borderScale;
    // Shrinks the borders when they do not fit: 40 + 40 at scale 1 on a panel 60 wide gives 0.75,
    // so 30 each. One factor for both axes keeps the corners' proportions, and the 1 in max avoids
    // dividing by zero without borders.
    float fit = std::min({1.0f, job.width / std::max(1.0f, (b.left + b.right) * scale),
                          job.height / std::max(1.0f, (b.bottom + b.top) * scale)});
    auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // Borders are measured in natural pixels, but the raster may be larger: with a natural width
    // of 100 drawn at 200, a left border of 10 is cut at 20.
    float kx = static_cast<float>(source->w) / job.naturalWidth;
    float ky = static_cast<float>(source->h) / job.naturalHeight;
    int srcX[4] = {0, px(b.left * kx), source->w - px(b.right * kx), source->w};
    int srcY[4] = {0, px(b.top * ky), source->h - px(b.bottom * ky), source->h};
    int dstX[4] = {0, px(b.left * scale * fit), job.width - px(b.right * scale * fit), job.width};
    int dstY[4] = {0, px(b.top * scale * fit), job.height - px(b.bottom * scale * fit), job.height};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            SDL_Rect s{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            SDL_Rect d{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            // A border of zero gives an empty row or column, and borders that meet leave no
            // middle; there is nothing to copy for these.
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            SDL_BlitScaled(source, &s, panel, &d);
        }
    SDL_FreeSurface(source);
    return panel;
}

// Names everything the pixels depend on: content, sizes, look and both formats. A new setting that
// changes the pixels must be added here, or a raster made with the old one would be loaded from
// disk in its place.
std::string TextureCache::DiskKey(const Image& image, int width, int height) const {
    if (!m_disk || image.contentHash.empty()) return {};
    const Look& l = image.look;
    auto milli = [](float v) { return std::to_string(Milli(v)); };
    return image.contentHash + "|" + std::to_string(image.bytes->size()) + "|" +
           std::to_string(width) + "x" + std::to_string(height) + "|" +
           std::to_string(image.naturalWidth) + "x" + std::to_string(image.naturalHeight) +
           "|9:" + milli(l.borderScale) + "," + milli(l.border.left) + "," +
           milli(l.border.bottom) + "," + milli(l.border.right) + "," + milli(l.border.top) +
           "|t:" + TintKey(l.tint) + "|r:" + std::to_string(l.degrees) + (l.flipX ? "x" : "") +
           (l.flipY ? "y" : "") + "|f:" + std::to_string(m_format) + "," +
           std::to_string(m_opaqueFormat);
}

TextureCache::Result TextureCache::Rasterise(const Job& job) const {
    if (!job.diskKey.empty()) {
        Result cached{job.image, job.width, job.height, nullptr, false, {}, job.target};
        cached.surface = m_disk->Load(job.diskKey, cached.opaque, job.target.pixels);
        const std::uint32_t format = cached.surface ? cached.surface->format->format : 0;
        // A stored raster counts only if its format is the one this renderer uses for its opacity;
        // otherwise the image is drawn anew.
        if (cached.surface && format == (cached.opaque ? m_opaqueFormat : m_format)) {
            ++m_fromDisk;
            return cached;
        }
        // If the load used the target's pixels, they must survive: Draw writes into the same
        // target next.
        if (cached.surface != job.target.pixels) SDL_FreeSurface(cached.surface);
    }
    Result result = Draw(job);
    if (result.surface && !job.diskKey.empty() && DrawnByBuiltVersion())
        m_disk->Store(job.diskKey, *result.surface, result.opaque);
    return result;
}

// Runs on a worker and reports failure through a null surface and an error text. The result
// carries the job's target on in every case, so Upload can free it.
TextureCache::Result TextureCache::Draw(const Job& job) const {
    Result result{job.image, job.width, job.height, nullptr, false, {}, job.target};
    const ImageLibrary* image = ImageLibrary::Get(result.error);
    if (!image) return result;
    SDL_Surface* loaded = nullptr;
    if (job.svg) {
        int w = job.width, h = job.height;
        if (job.look.borderScale > 0) {  // the whole image at the corners' scale, cut up later
            // A bordered image is drawn whole at the corners' scale, 100x80 at 1.5 as 150x120, so
            // that Compose copies the corners without resampling unless they had to shrink.
            w = std::max(1, static_cast<int>(std::lround(job.naturalWidth * job.look.borderScale)));
            h = std::max(1,
                         static_cast<int>(std::lround(job.naturalHeight * job.look.borderScale)));
        }
        const TextureLook& look = job.look;
        int canvasW = 0, canvasH = 0;
        std::string text = look.degrees || look.flipX || look.flipY
                               ? TurnSvg(*job.bytes, w, h, job.naturalWidth, job.naturalHeight,
                                         look.degrees, look.flipX, look.flipY, canvasW, canvasH)
                               : ResizeSvg(*job.bytes, w, h, job.naturalWidth, job.naturalHeight);
        if (text.empty()) {
            result.error = "not an SVG image";
            return result;
        }
        // The stream reads from the string's memory, so the text must outlive the load. LoadSVG_RW
        // leaves the stream open and it is closed by hand, whereas Load_RW below closes its own
        // because of the 1.
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        loaded = image->LoadSVG_RW(rw);
        SDL_RWclose(rw);
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(job.bytes->data(), static_cast<int>(job.bytes->size()));
        loaded = image->Load_RW(rw, 1);
    }
    if (!loaded) {
        result.error = SDL_GetError();
        return result;
    }
    if (job.look.borderScale > 0) {
        SDL_Surface* panel = Compose(*loaded, job);
        SDL_FreeSurface(loaded);
        loaded = panel;
        if (!loaded) {
            result.error = SDL_GetError();
            return result;
        }
    }
    // One conversion, straight to the format the texture will have: big rasters are several
    // megabytes, and every extra copy adds to the game's peak memory.
    const bool tinted = !IsWhite(job.look.tint);
    // Opacity is settled before the conversion because it picks the format. A tint with alpha
    // below 1 makes even a solid image translucent.
    result.opaque = AllOpaque(*loaded) && (!tinted || job.look.tint.a >= 1);
    const std::uint32_t format = result.opaque ? m_opaqueFormat : m_format;
    SDL_Surface* into = job.target.pixels;
    // The target is used only if size and format both turned out as guessed. Otherwise, or if the
    // conversion fails, the raster gets its own surface and Upload copies it.
    if (into && into->w == loaded->w && into->h == loaded->h && into->format->format == format &&
        SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                          loaded->pitch, format, into->pixels, into->pitch) == 0)
        result.surface = into;
    else
        result.surface = SDL_ConvertSurfaceFormat(loaded, format, 0);
    SDL_FreeSurface(loaded);
    if (!result.surface) {
        result.error = SDL_GetError();
        return result;
    }
    // Tinting comes after the conversion and works in place, so it needs no further surface. Both
    // possible formats have the 32-bit pixels that Multiply reads.
    if (tinted) Multiply(*result.surface, job.look.tint);
    return result;
}

}  // namespace lh::desktop
