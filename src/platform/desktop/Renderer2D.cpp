/*
 * Draws rects, images, panels, radial fills, text and discs through an SDL_Renderer, mostly from
 * rects with y up that are flipped into SDL's y-down pixels. BeginFrame comes before a frame's
 * draws: it reads the output size the flip depends on and starts the frame in both caches. Image
 * draws ask the texture cache for a raster of the size they need, set its tint and put it on the
 * screen, through CopyBytes where plain memory copying will do. Tint and blend mode are state of
 * the cached textures, which several draws may share, so each image draw sets them again. The
 * renderer's own draw blend mode rests at BLEND between calls.
 */
#include "platform/desktop/Renderer2D.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lh::desktop {

namespace {
// Marks a texture of an opaque raster that blends for a translucent tint (its user data).
char kBlendedForTint;

constexpr int kDiscSize = 64;  // pixels of the disc texture particles are drawn with
constexpr float kPi = 3.14159265358979f;
constexpr float kEdgeEpsilon = 1e-4f;  // radians; a corner this near a sweep end is the end

}  // namespace

// Out-of-range channels are clamped first, since converting them directly would wrap. 0.5 gives
// 127.5, which rounds to 128.
Uint8 ToByte(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Renderer2D::Renderer2D(SDL_Renderer& renderer, TextureCache& textures, FontCache& fonts)
    : m_renderer(renderer), m_textures(textures), m_fonts(fonts), m_turned(renderer) {
    SDL_SetRenderDrawBlendMode(&m_renderer, SDL_BLENDMODE_BLEND);
    SDL_GetRendererOutputSize(&m_renderer, &m_width, &m_height);
    SDL_RendererInfo info;
    // A software renderer can also draw to a bare surface. CopyBytes needs a window to get the
    // screen's surface from, so both are required.
    m_softwareWindow = SDL_GetRendererInfo(&m_renderer, &info) == 0 &&
                       std::strcmp(info.name, "software") == 0 && SDL_RenderGetWindow(&m_renderer);
}

// The disc belongs to the renderer, which must therefore outlive this object.
Renderer2D::~Renderer2D() {
    if (m_disc) SDL_DestroyTexture(m_disc);
}

void Renderer2D::BeginFrame() {
    SDL_GetRendererOutputSize(&m_renderer, &m_width, &m_height);
    // Keeps the size at least 1 x 1, even when the output reports zero.
    m_width = std::max(1, m_width);
    m_height = std::max(1, m_height);
    m_textures.BeginFrame();
    m_fonts.BeginFrame();
}

// Rounds the edges and not the size, so rects that share an edge meet without gap or overlap: x
// 10.4 with width 5.3 covers 10 to 16, and a neighbour from 15.7 starts at 16. In y, with a height
// of 720, a rect from 100 to 150 gets its top at 570. The size can come out zero or negative,
// which callers check.
SDL_Rect Renderer2D::ToSdl(const Rect& rect) const {
    int x0 = static_cast<int>(std::lround(rect.x));
    int x1 = static_cast<int>(std::lround(rect.x + rect.width));
    int yTop = m_height - static_cast<int>(std::lround(rect.y + rect.height));
    int yBottom = m_height - static_cast<int>(std::lround(rect.y));
    return {x0, yTop, x1 - x0, yBottom - yTop};
}

void Renderer2D::Tint(SDL_Texture* texture, Color tint) {
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
    // Judged on the rounded byte, the value SDL will use: an alpha of 0.999 becomes 255 and counts
    // as opaque.
    BlendIfTranslucent(texture, ToByte(tint.a) < 255);
}

void Renderer2D::BlendIfTranslucent(SDL_Texture* texture, bool translucent) {
    // The texture cache copies opaque rasters without blending, which would also drop a fading
    // tint: such a draw blends, and the texture carries a mark (gone with it) so that the next
    // opaque draw copies again.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    // Only a texture found without blending gets the mark. One that blends for its own
    // transparency is never marked, so the branch below cannot switch its blending off.
    if (translucent && mode == SDL_BLENDMODE_NONE) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureUserData(texture, &kBlendedForTint);
    } else if (!translucent && SDL_GetTextureUserData(texture) == &kBlendedForTint) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureUserData(texture, nullptr);
    }
}

// True from CopyBytes means the draw is finished, even if nothing was visible. False means it drew
// nothing and SDL has to.
void Renderer2D::Copy(SDL_Texture* texture, const SDL_Rect& dst) {
    if (!CopyBytes(texture, dst)) SDL_RenderCopy(&m_renderer, texture, nullptr, &dst);
}

// Each test rules out a case where SDL would do more than move bytes: another target, blending,
// tint, scaling or a change of format. A new kind of draw state that alters pixels needs its own
// test here.
bool Renderer2D::CopyBytes(SDL_Texture* texture, const SDL_Rect& dst) {
    // SDL's software renderer copies an opaque texture of the screen's format eight bytes at a
    // time; the C library's copy moves the same bytes about three times faster, and the
    // background is a whole screen of them every frame.
    if (!m_softwareWindow || SDL_GetRenderTarget(&m_renderer)) return false;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    // The bitwise AND is 255 only if all four values are 255, so one comparison shows that there
    // is no colour or alpha modulation.
    if (SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_NONE ||
        SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 ||
        SDL_GetTextureAlphaMod(texture, &a) != 0 || (r & g & b & a) != 255)
        return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    // SDL locks only streaming textures, and equal sizes mean that no scaling is needed.
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || w != dst.w || h != dst.h)
        return false;
    SDL_Surface* screen = SDL_GetWindowSurface(SDL_RenderGetWindow(&m_renderer));
    // Equal formats let the bytes be copied unchanged. A surface that must be locked may not be
    // written through its pixels pointer directly.
    if (!screen || screen->format->format != format || SDL_MUSTLOCK(screen)) return false;
    // Only where the renderer maps its pixels 1:1 onto the whole surface.
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(&m_renderer, &scaleX, &scaleY);
    SDL_Rect viewport;
    SDL_RenderGetViewport(&m_renderer, &viewport);
    if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0 ||
        viewport.w != screen->w || viewport.h != screen->h)
        return false;
    SDL_Rect area{0, 0, screen->w, screen->h}, shown;
    if (SDL_RenderIsClipEnabled(&m_renderer)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(&m_renderer, &clip);
        // An empty intersection means the clip hides everything, so the draw counts as done.
        // Returning false would send it to SDL for nothing.
        if (!SDL_IntersectRect(&area, &clip, &area)) return true;
    }
    if (!SDL_IntersectRect(&area, &dst, &shown)) return true;
    // The visible part in the texture's own pixels: a texture placed at x -20 shows from its
    // column 20.
    const SDL_Rect src{shown.x - dst.x, shown.y - dst.y, shown.w, shown.h};
    void* pixels = nullptr;
    int pitch = 0;
    // SDL returns a pointer to the top left of the locked area, so `from` needs no offset of its
    // own while `to` does.
    if (SDL_LockTexture(texture, &src, &pixels, &pitch) != 0) return false;
    // Draws queued before this one land first.
    SDL_RenderFlush(&m_renderer);
    const int bytesPerPixel = screen->format->BytesPerPixel;
    const auto* from = static_cast<const Uint8*>(pixels);
    auto* to =
        static_cast<Uint8*>(screen->pixels) + shown.y * screen->pitch + shown.x * bytesPerPixel;
    // Row by row, because texture and screen can have different pitches and the visible part may
    // be narrower than both.
    for (int row = 0; row < shown.h; ++row)
        std::memcpy(to + row * screen->pitch, from + row * pitch,
                    static_cast<std::size_t>(shown.w) * bytesPerPixel);
    SDL_UnlockTexture(texture);
    return true;
}

void Renderer2D::Clear(Color color) {
    // The screen is cleared opaque; the colour's own alpha is not used.
    SDL_SetRenderDrawColor(&m_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), 255);
    SDL_RenderClear(&m_renderer);
}

void Renderer2D::FillRect(const Rect& rect, Color color) {
    if (color.a <= 0) return;
    SDL_Rect r = ToSdl(rect);
    // A thin rect can round to nothing: edges at 10.1 and 10.4 both become 10.
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(&m_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                           ToByte(color.a));
    // Blending an opaque fill gives the same pixels at a fraction of the cost (the banner is
    // a large one, every frame).
    const bool opaque = ToByte(color.a) == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(&m_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(&m_renderer, &r);
    // Set back because the constructor turns blending on just once, and later translucent fills
    // and untextured geometry rely on it.
    if (opaque) SDL_SetRenderDrawBlendMode(&m_renderer, SDL_BLENDMODE_BLEND);
}

// The side bars run between the top and bottom bars, so a translucent colour is not blended twice
// in the corners. Thickness is capped at half the rect: 15 on a 100 x 20 rect becomes 10, the two
// long bars fill it, and the side bars have no height and are skipped by FillRect.
void Renderer2D::OutlineRect(const Rect& rect, Color color, float thickness) {
    float t = std::min({thickness, rect.width / 2, rect.height / 2});
    FillRect({rect.x, rect.y, rect.width, t}, color);
    FillRect({rect.x, rect.y + rect.height - t, rect.width, t}, color);
    FillRect({rect.x, rect.y + t, t, rect.height - 2 * t}, color);
    FillRect({rect.x + rect.width - t, rect.y + t, t, rect.height - 2 * t}, color);
}

void Renderer2D::SetClip(const std::optional<Rect>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(&m_renderer, nullptr);
        return;
    }
    SDL_Rect r = ToSdl(*clip);
    // A negative size becomes an empty clip, which hides everything. That differs from the null
    // above, which lifts the clip.
    r.w = std::max(0, r.w);
    r.h = std::max(0, r.h);
    SDL_RenderSetClipRect(&m_renderer, &r);
}

// Takes its rect in SDL's pixels with y down, unlike the draws that take a Rect. An unturned view
// is copied 1:1 if it lies on whole pixels at its own size, else scaled and cut to the screen; a
// turned or flipped one goes to m_turned first.
void Renderer2D::DrawView(const TextureCache::View& view, const SDL_FRect& rect, double degrees,
                          SDL_FPoint pivot, SDL_RendererFlip flip, Color tint) {
    if (!view.texture || rect.w <= 0 || rect.h <= 0 || tint.a <= 0) return;
    Tint(view.texture, tint);
    bool whole = rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y) &&
                 rect.w == static_cast<float>(view.width) &&
                 rect.h == static_cast<float>(view.height);
    if (degrees == 0 && flip == SDL_FLIP_NONE && whole) {
        // The renderer's fast path: a blit without scaling.
        Copy(view.texture,
             {static_cast<int>(rect.x), static_cast<int>(rect.y), view.width, view.height});
        return;
    }
    if (degrees == 0 && flip == SDL_FLIP_NONE) {
        const float x0 = std::max(0.0f, rect.x), y0 = std::max(0.0f, rect.y);
        const float x1 = std::min(static_cast<float>(m_width), rect.x + rect.w);
        const float y1 = std::min(static_cast<float>(m_height), rect.y + rect.h);
        // Nothing was cut off, so the rect lies wholly on the screen and the texture is drawn in
        // full.
        if (x0 == rect.x && y0 == rect.y && x1 == rect.x + rect.w && y1 == rect.y + rect.h) {
            SDL_RenderCopyF(&m_renderer, view.texture, nullptr, &rect);
            return;
        }
        // Scaled past the screen's edge, SDL's software renderer scales the whole texture into
        // a picture of the drawn size first (megabytes for a background during a zoom): only
        // the part of the texture that shows is scaled, straight onto the screen.
        if (x1 <= x0 || y1 <= y0) return;
        // Texture pixels per screen pixel. A 1280-wide view drawn 2560 wide from x -640 on a 1280
        // screen has kx 0.5: the source runs from 320 to 960 and is stretched over the full 1280.
        const float kx = view.width / rect.w, ky = view.height / rect.h;
        const int sx =
            std::clamp(static_cast<int>(std::lround((x0 - rect.x) * kx)), 0, view.width - 1);
        const int sy =
            std::clamp(static_cast<int>(std::lround((y0 - rect.y) * ky)), 0, view.height - 1);
        // The end is at least one past the start, so a strongly enlarged sliver still has a source
        // pixel. The start stops at width - 1, which keeps that end inside the texture.
        const int ex =
            std::clamp(static_cast<int>(std::lround((x1 - rect.x) * kx)), sx + 1, view.width);
        const int ey =
            std::clamp(static_cast<int>(std::lround((y1 - rect.y) * ky)), sy + 1, view.height);
        const SDL_Rect src{sx, sy, ex - sx, ey - sy};
        const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopyF(&m_renderer, view.texture, &src, &dst);
        return;
    }
    // A true result means the turned picture was drawn; otherwise SDL rotates it about the same
    // pivot.
    if (m_turned.Draw(view.texture, rect, degrees, pivot, flip)) return;
    SDL_RenderCopyExF(&m_renderer, view.texture, nullptr, &rect, degrees, &pivot, flip);
}

void Renderer2D::DrawImage(const std::filesystem::path& image, const Rect& rect, Color tint) {
    SDL_Rect r = ToSdl(rect);
    if (r.w <= 0 || r.h <= 0) return;
    TextureCache::Look look;
    look.tint = tint;
    auto view = m_textures.Get(image, r.w, r.h, look);
    if (!view.texture) return;
    // A view marked `tinted` is drawn with the default Color, or the tint would be applied twice.
    Tint(view.texture, view.tinted ? Color{} : tint);
    Copy(view.texture, r);
}

// `part` is in fractions of `rect`, with y up. The raster is requested for the whole rect, so a
// part that changes, as in a filling bar, keeps asking for the same one.
void Renderer2D::DrawImagePart(const std::filesystem::path& image, const Rect& rect,
                               const Rect& part, Color tint) {
    SDL_Rect whole = ToSdl(rect);
    if (whole.w <= 0 || whole.h <= 0) return;
    TextureCache::Look look;
    look.tint = tint;
    auto view = m_textures.Get(image, whole.w, whole.h, look);
    if (!view.texture) return;
    Rect dstPart{rect.x + part.x * rect.width, rect.y + part.y * rect.height,
                 part.width * rect.width, part.height * rect.height};
    SDL_Rect dst = ToSdl(dstPart);
    if (dst.w <= 0 || dst.h <= 0) return;
    // The source is the same part of the texture, measured in its own pixels.
    float sx = static_cast<float>(view.width) / whole.w,
          sy = static_cast<float>(view.height) / whole.h;
    // Derived from the rounded destination and not from the fractions, so source and destination
    // agree to the pixel. With a view as large as the rect, x 100, width 200 and a part from 0.25
    // over 0.5, the destination is 150 to 250 and the source 50 to 150.
    SDL_Rect src{static_cast<int>(std::lround((dst.x - whole.x) * sx)),
                 static_cast<int>(std::lround((dst.y - whole.y) * sy)),
                 std::max(1, static_cast<int>(std::lround(dst.w * sx))),
                 std::max(1, static_cast<int>(std::lround(dst.h * sy)))};
    Tint(view.texture, view.tinted ? Color{} : tint);
    SDL_RenderCopy(&m_renderer, view.texture, &src, &dst);
}

// Draws a panel whose corners keep their scale while the edges stretch along one axis and the
// middle along both. Nothing is drawn if the image's natural size cannot be had.
void Renderer2D::DrawNineSlice(const std::filesystem::path& image, const Rect& rect,
                               const SpriteBorder& border, float borderScale, Color tint) {
    int naturalW = 0, naturalH = 0;
    if (!m_textures.NaturalSize(image, naturalW, naturalH)) return;
    SDL_Rect dst = ToSdl(rect);
    if (dst.w <= 0 || dst.h <= 0) return;
    // The panel composed at this size is one blit; until it is made, nine pieces.
    TextureCache::Look look;
    look.borderScale = std::max(0.01f, borderScale);
    look.border = border;
    look.tint = tint;
    auto panel = m_textures.Get(image, dst.w, dst.h, look);
    // A panel that is not `exact` is passed over, as stretching it would distort the corners.
    if (panel.texture && panel.exact) {
        Tint(panel.texture, panel.tinted ? Color{} : tint);
        Copy(panel.texture, dst);
        return;
    }
    // Corners as drawn: scaled, but never more than half the rect.
    float scale = std::max(0.01f, borderScale);
    // Borders of 20 and 20 at scale 1 in a width of 30 give 30 / 40 = 0.75, so each corner shrinks
    // to 15 and they just meet. The smaller of the two axes' factors is used for both, which keeps
    // the corners' proportions. The inner max avoids dividing by zero without borders.
    float fit = std::min({1.0f, dst.w / std::max(1.0f, (border.left + border.right) * scale),
                          dst.h / std::max(1.0f, (border.bottom + border.top) * scale)});
    scale *= fit;
    // One raster at the corners' scale: corners come out 1:1.
    int rw = std::max(1, static_cast<int>(std::lround(naturalW * scale)));
    int rh = std::max(1, static_cast<int>(std::lround(naturalH * scale)));
    // Requested without a look, so the tint is not in this raster and is applied in full below.
    auto view = m_textures.Get(image, rw, rh);
    if (!view.texture) return;
    // The source borders are measured with the size the view really has, which need not be rw x
    // rh; the destination borders use the wanted scale.
    float kx = static_cast<float>(view.width) / naturalW,
          ky = static_cast<float>(view.height) / naturalH;
    int sl = static_cast<int>(std::lround(border.left * kx)),
        sr = static_cast<int>(std::lround(border.right * kx));
    int st = static_cast<int>(std::lround(border.top * ky)),
        sb = static_cast<int>(std::lround(border.bottom * ky));
    int dl = static_cast<int>(std::lround(border.left * scale)),
        dr = static_cast<int>(std::lround(border.right * scale));
    int dt = static_cast<int>(std::lround(border.top * scale)),
        db = static_cast<int>(std::lround(border.bottom * scale));
    // Four cut lines per axis bound three spans. Both y lists run from the top down, as texture
    // and screen rows do.
    int srcX[4] = {0, sl, view.width - sr, view.width};
    int srcY[4] = {0, st, view.height - sb, view.height};
    int dstX[4] = {dst.x, dst.x + dl, dst.x + dst.w - dr, dst.x + dst.w};
    int dstY[4] = {dst.y, dst.y + dt, dst.y + dst.h - db, dst.y + dst.h};
    Tint(view.texture, tint);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            SDL_Rect s{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            SDL_Rect d{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            // Zero borders give empty pieces, and rounding can make the cut lines cross by a
            // pixel; such pieces are left out.
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            SDL_RenderCopy(&m_renderer, view.texture, &s, &d);
        }
}

// Fills a sector of the rect with a fan of triangles from the centre to the rect's outline. Angles
// are kept as distance travelled from the start, so both directions share the code below. Without
// an image the triangles are plain colour.
void Renderer2D::DrawRadial(const std::filesystem::path& image, const Rect& rect, Color tint,
                            Image::FillMethod method, float amount, int origin, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return;
    SDL_Rect whole = ToSdl(rect);
    SDL_Texture* texture = nullptr;
    if (!image.empty()) {
        auto view = m_textures.Get(image, whole.w, whole.h);
        if (!view.texture) return;
        texture = view.texture;
    }
    // The sector's centre and the direction it starts from, in rect fractions (y up).
    Vector2 centre{0.5f, 0.5f};
    float start = 0, sweep = 2 * kPi;
    // Brings any origin into 0 to 3, negatives too: -1 becomes 3.
    origin = ((origin % 4) + 4) % 4;
    if (method == Image::FillMethod::Radial90) {
        // Bottom left, top left, top right, bottom right. Origin 1 clockwise starts at angle 0,
        // pointing right along the top edge, and sweeps a quarter turn down to the left edge.
        const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = corners[origin];
        sweep = kPi / 2;
        start = origin * -kPi / 2 + (clockwise ? kPi / 2 : 0);  // along one edge of the corner
    } else if (method == Image::FillMethod::Radial180) {
        // The middles of the bottom, left, top and right edges. Origin 0 clockwise starts at pi,
        // pointing left, and passes over the top to the right.
        const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = edges[origin];
        sweep = kPi;
        start = origin * -kPi / 2 + (clockwise ? kPi : 0);
    } else {
        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
        start = starts[origin];
    }
    float dir = clockwise ? -1.0f : 1.0f;
    float end = sweep * amount;
    // Boundary points of the rect along the sweep: its ends and every corner passed on the way.
    std::vector<float> angles{0};
    const Vector2 rectCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vector2 c : rectCorners) {
        Vector2 d = c - centre;
        // For Radial90 the centre is itself a corner, which has no direction from the centre.
        if (d.Magnitude() < 1e-6f) continue;
        // Scaled by the rect's size so that the angle is the one seen on the screen, also when the
        // rect is not square.
        float a = std::atan2(d.y * rect.height, d.x * rect.width);
        // How far along the sweep the corner lies, from 0 to 2 pi; the added 4 pi keeps fmod's
        // input positive. Starting at the bottom and going clockwise in a square, the bottom left
        // corner is at -3 pi / 4 and the start at -pi / 2, which gives pi / 4.
        float rel = std::fmod((a - start) * dir + 4 * kPi, 2 * kPi);
        if (rel > kEdgeEpsilon && rel < end - kEdgeEpsilon) angles.push_back(rel);
    }
    angles.push_back(end);
    // Corners were found in rect order, but the triangles need sweep order. A half fill clockwise
    // from the bottom of a square gives 0, pi / 4, 3 pi / 4 and pi, so three triangles.
    std::sort(angles.begin(), angles.end());
    // Follows a ray from the centre and takes the nearest side it meets. As dx and dy are
    // fractions of the rect per pixel of travel, t is a distance in pixels. The clamp takes off
    // rounding past the edge.
    auto boundary = [&](float rel) {
        float a = start + dir * rel;
        float dx = std::cos(a) / rect.width, dy = std::sin(a) / rect.height;  // per fraction
        float t = 1e9f;
        if (dx > 1e-9f) t = std::min(t, (1 - centre.x) / dx);
        if (dx < -1e-9f) t = std::min(t, -centre.x / dx);
        if (dy > 1e-9f) t = std::min(t, (1 - centre.y) / dy);
        if (dy < -1e-9f) t = std::min(t, -centre.y / dy);
        return Vector2{std::clamp(centre.x + dx * t, 0.0f, 1.0f),
                       std::clamp(centre.y + dy * t, 0.0f, 1.0f)};
    };
    const SDL_Color col{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    auto vertex = [&](Vector2 f) {
        float x = rect.x + f.x * rect.width, y = rect.y + f.y * rect.height;
        // Both y values are flipped: the screen's because SDL counts down, the texture's because
        // its first row is the top.
        return SDL_Vertex{{x, static_cast<float>(m_height) - y}, col, {f.x, 1 - f.y}};
    };
    m_vertices.clear();
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        m_vertices.push_back(vertex(centre));
        m_vertices.push_back(vertex(boundary(angles[i])));
        m_vertices.push_back(vertex(boundary(angles[i + 1])));
    }
    if (texture) {
        Tint(texture, Color{});  // the vertices carry the tint
        // Tint was given an opaque colour and so may just have turned blending off; the real alpha
        // sits in the vertices, and the blend mode has to follow that.
        BlendIfTranslucent(texture, col.a < 255);
    }
    SDL_RenderGeometry(&m_renderer, texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       nullptr, 0);
}

// Measures the text unwrapped and at scale 1, with the same width argument of 0 that DrawText
// tries first. A caller who draws with a scale multiplies the result by it.
Vector2 Renderer2D::MeasureText(const std::string& text, int pixelSize, const std::string& font) {
    const auto& t = m_fonts.Get(text, pixelSize, 0, TextJustify::Left, font);
    return {static_cast<float>(t.width), static_cast<float>(t.height)};
}

void Renderer2D::DrawText(const std::string& text, int pixelSize, Color color, const Rect& rect,
                          TextAnchor anchor, bool wrap, const std::string& font, float scale) {
    if (text.empty() || color.a <= 0 || scale <= 0) return;
    // The anchors are numbered row by row: value 5 is column 2 and row 1, the middle right.
    int column = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(anchor) / 3;     // 0 upper, 1 middle, 2 lower
    TextJustify justify = column == 0   ? TextJustify::Left
                          : column == 1 ? TextJustify::Center
                                        : TextJustify::Right;
    const SDL_Color colour{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    const FontCache::TextTexture* t = &m_fonts.Get(text, pixelSize, 0, justify, font, colour);
    // The font cache wraps in unscaled pixels, so the limit is divided by the scale: a rect 300
    // wide at scale 1.5 wraps at 200.
    int width = std::max(1, static_cast<int>(std::lround(rect.width / scale)));
    // Wrapped only if the single line is too wide and has a space to break at; a lone long word
    // runs past the rect.
    if (wrap && t->width > width && text.find(' ') != std::string::npos)
        t = &m_fonts.Get(text, pixelSize, width, justify, font, colour);
    if (!t->texture) return;
    int w = static_cast<int>(std::lround(t->width * scale));
    int h = static_cast<int>(std::lround(t->height * scale));
    float x = column == 0   ? rect.x
              : column == 1 ? rect.x + (rect.width - w) / 2
                            : rect.x + rect.width - w;
    float top = rect.y + rect.height;  // y up
    // The text's bottom edge, with y up. At a screen height of 720, text 20 high anchored to the
    // top of a rect from 100 to 150 gets y 130, and so dst.y 720 - 130 - 20 = 570, the rect's top.
    float y = row == 0 ? top - h : row == 1 ? rect.y + (rect.height - h) / 2 : rect.y;
    SDL_Rect dst{static_cast<int>(std::lround(x)), m_height - static_cast<int>(std::lround(y)) - h,
                 w, h};
    // No Tint call here: the colour was already passed to the font cache.
    SDL_RenderCopy(&m_renderer, t->texture, nullptr, &dst);
}

// Made on first use and kept until the destructor. If making it fails, m_disc stays null and the
// next call tries again.
SDL_Texture* Renderer2D::Disc() {
    if (m_disc) return m_disc;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kDiscSize, kDiscSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float r = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kDiscSize; ++x) {
            // Measured from the pixel's middle, hence the 0.5. At x 0, y 32 the distance is about
            // 31.504, leaving an alpha of 0.496, stored as 126.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float alpha = std::clamp(r - d, 0.0f, 1.0f);  // one pixel of soft edge
            // White throughout, also where it is transparent, so the tint gives the exact colour
            // and linear scaling brings no dark rim.
            row[x] = (static_cast<Uint32>(alpha * 255) << 24) | 0x00ffffffu;
        }
    }
    m_disc = SDL_CreateTextureFromSurface(&m_renderer, s);
    SDL_FreeSurface(s);
    if (m_disc) {
        SDL_SetTextureBlendMode(m_disc, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m_disc, SDL_ScaleModeLinear);
    }
    return m_disc;
}

void Renderer2D::DrawDisc(Vector2 centre, float diameter, Color color) {
    SDL_Texture* disc = Disc();
    if (!disc || diameter <= 0 || color.a <= 0) return;
    // The disc texture blends from the start and carries no mark, so an opaque tint leaves its
    // soft edge blending.
    Tint(disc, color);
    // Kept in fractions of a pixel, not rounded through ToSdl, so small moving particles do not
    // jump from pixel to pixel.
    SDL_FRect r{centre.x - diameter / 2, static_cast<float>(m_height) - centre.y - diameter / 2,
                diameter, diameter};
    SDL_RenderCopyF(&m_renderer, disc, nullptr, &r);
}

}  // namespace lh::desktop
