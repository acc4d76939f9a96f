/*
 * Draws a texture turned by an angle on SDL's software renderer, sampling it on the CPU and
 * handing SDL one unturned blit. Draw first checks that the renderer and texture are of the kind
 * handled here, then stretches the picture to its drawn size if needed, samples it row by row into
 * a streaming texture and copies that to the target. The stretch surface and the streaming texture
 * are kept between calls and only grow, so both may be larger than the current picture and hold
 * older pixels outside it.
 */
#include "platform/desktop/TurnedBlit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lh::desktop {

namespace {

// The bounding box of the turned picture and the sine and cosine it is sampled with, as SDL's
// software renderer works them out (its rotozoom sizing; quarter turns are left to SDL).
struct Turn {
    SDL_Rect box;
    // The sine has the opposite sign to the drawn turn, ready for sampling.
    double cosine, sine;
};

// Turns a point about `centre`; with y pointing down, a positive angle goes clockwise on the
// screen. The sine comes before the cosine, and swapping them would still compile.
void Rotate(double sx, double sy, double sine, double cosine, SDL_FPoint centre, double& dx,
            double& dy) {
    sx -= centre.x;
    sy -= centre.y;
    dx = cosine * sx - sine * sy + centre.x;
    dy = sine * sx + cosine * sy + centre.y;
}

// Turns the centres of the four corner pixels and rounds outwards to whole pixels. A 10 x 10
// picture turned 45 degrees about (5, 5) has corners reaching 6.36 from the centre, so the box
// runs from -2 to 12 and is 14 x 14. The box is relative to the unturned picture's top left and
// may start below zero.
Turn TurnOf(int width, int height, double degrees, SDL_FPoint centre) {
    const double radians = degrees * (M_PI / 180.0);
    const double sine = std::sin(radians), cosine = std::cos(radians);
    double x[4], y[4];
    Rotate(0.5, 0.5, sine, cosine, centre, x[0], y[0]);
    Rotate(width - 0.5, 0.5, sine, cosine, centre, x[1], y[1]);
    Rotate(0.5, height - 0.5, sine, cosine, centre, x[2], y[2]);
    Rotate(width - 0.5, height - 0.5, sine, cosine, centre, x[3], y[3]);
    const int minX =
        static_cast<int>(std::floor(std::min(std::min(x[0], x[1]), std::min(x[2], x[3]))));
    const int maxX =
        static_cast<int>(std::ceil(std::max(std::max(x[0], x[1]), std::max(x[2], x[3]))));
    const int minY =
        static_cast<int>(std::floor(std::min(std::min(y[0], y[1]), std::min(y[2], y[3]))));
    const int maxY =
        static_cast<int>(std::ceil(std::max(std::max(y[0], y[1]), std::max(y[2], y[3]))));
    // Sampling goes from the screen back into the picture: the opposite turn.
    return {{minX, minY, maxX - minX, maxY - minY}, cosine, -sine};
}

// One destination row of the sampling, in 16.16 fixed point, the bilinear blend done per byte
// exactly as SDL's does it (truncating shifts, the intermediate masked to a byte). Four equal
// neighbours blend to themselves, and clear ones leave the row's clear pixel as it is: sprites
// are mostly margins and flat colour.
template <bool FlipX, bool FlipY>
void SampleSmooth(const Uint8* src, int srcPitch, int w, int h, Uint8* dst, int count, int sdx,
                  int sdy, int icos, int isin) {
    for (int x = 0; x < count; ++x, sdx += icos, sdy += isin, dst += 4) {
        int dx = sdx >> 16, dy = sdy >> 16;
        if (FlipX) dx = w - 1 - dx;
        if (FlipY) dy = h - 1 - dy;
        // The blend reads one pixel further right and down, so the last column and row serve only
        // as neighbours; starting from them would read past the picture.
        if (dx <= -1 || dy <= -1 || dx >= w - 1 || dy >= h - 1) continue;
        const Uint8* p = src + srcPitch * dy + dx * 4;
        const Uint8 *c00 = p, *c01 = p + 4, *c10 = p + srcPitch, *c11 = p + srcPitch + 4;
        Uint32 v00, v01, v10, v11;
        std::memcpy(&v00, c00, 4);
        std::memcpy(&v01, c01, 4);
        std::memcpy(&v10, c10, 4);
        std::memcpy(&v11, c11, 4);
        if (v00 == v01 && v00 == v10 && v00 == v11) {
            if (v00) std::memcpy(dst, &v00, 4);
            continue;
        }
        // A mirrored index runs backwards while the fraction still grows with sdx, so the pair is
        // swapped to blend in the mirrored direction.
        if (FlipX) {
            std::swap(c00, c01);
            std::swap(c10, c11);
        }
        if (FlipY) {
            std::swap(c00, c10);
            std::swap(c01, c11);
        }
        const int ex = sdx & 0xffff, ey = sdy & 0xffff;
        for (int c = 0; c < 4; ++c) {
            // The fraction moves from the first neighbour to the second: from 200 to 100 at 0x4000
            // (a quarter) gives 200 - 25 = 175. Alpha is blended just like the colours, so byte
            // order does not matter.
            const int t1 = ((((c01[c] - c00[c]) * ex) >> 16) + c00[c]) & 0xff;
            const int t2 = ((((c11[c] - c10[c]) * ex) >> 16) + c10[c]) & 0xff;
            dst[c] = static_cast<Uint8>((((t2 - t1) * ey) >> 16) + t1);
        }
    }
}

using SampleRow = void (*)(const Uint8*, int, int, int, Uint8*, int, int, int, int, int);
// Indexed [flipX][flipY], so the order of the entries must match the template arguments. Choosing
// once per row keeps the flip tests out of the pixel loop.
constexpr SampleRow kSmooth[2][2] = {{SampleSmooth<false, false>, SampleSmooth<false, true>},
                                     {SampleSmooth<true, false>, SampleSmooth<true, true>}};

void SampleNearest(const Uint8* src, int srcPitch, int w, int h, Uint8* dst, int count, int sdx,
                   int sdy, int icos, int isin, bool flipX, bool flipY) {
    for (int x = 0; x < count; ++x, sdx += icos, sdy += isin, dst += 4) {
        int dx = sdx >> 16, dy = sdy >> 16;
        // As unsigned, a negative index becomes huge, so one comparison checks both ends. Testing
        // before the flip is enough, since mirroring keeps an index in range.
        if (static_cast<unsigned>(dx) >= static_cast<unsigned>(w) ||
            static_cast<unsigned>(dy) >= static_cast<unsigned>(h))
            continue;
        if (flipX) dx = w - 1 - dx;
        if (flipY) dy = h - 1 - dy;
        std::memcpy(dst, src + srcPitch * dy + dx * 4, 4);
    }
}

}  // namespace

// If the query fails, m_software is false and Draw declines every call.
TurnedBlit::TurnedBlit(SDL_Renderer& renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    m_software =
        SDL_GetRendererInfo(&m_renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
}

// The buffer belongs to the renderer, so this object must be destroyed while the renderer still
// exists.
TurnedBlit::~TurnedBlit() {
    if (m_buffer) SDL_DestroyTexture(m_buffer);
    if (m_scaled) SDL_FreeSurface(m_scaled);
}

// Each side grows separately: 300 x 100 followed by 100 x 300 leaves 300 x 300. Callers must keep
// to the size they asked for, as the surface may be larger. When growing fails, the old surface is
// kept and null is returned.
SDL_Surface* TurnedBlit::Scaled(int width, int height) {
    if (m_scaled && width <= m_scaled->w && height <= m_scaled->h) return m_scaled;
    const int w = std::max(width, m_scaled ? m_scaled->w : 0);
    const int h = std::max(height, m_scaled ? m_scaled->h : 0);
    SDL_Surface* grown = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!grown) return nullptr;
    if (m_scaled) SDL_FreeSurface(m_scaled);
    m_scaled = grown;
    return m_scaled;
}

// Grows like Scaled, but as a streaming texture, so that its pixels can be locked and then drawn
// by the renderer.
SDL_Texture* TurnedBlit::Buffer(int width, int height) {
    if (m_buffer && width <= m_bufferWidth && height <= m_bufferHeight) return m_buffer;
    const int w = std::max(width, m_bufferWidth), h = std::max(height, m_bufferHeight);
    SDL_Texture* grown =
        SDL_CreateTexture(&m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!grown) return nullptr;
    if (m_buffer) SDL_DestroyTexture(m_buffer);
    m_buffer = grown;
    m_bufferWidth = w;
    m_bufferHeight = h;
    return m_buffer;
}

// False means nothing was rendered and the caller has to draw the texture another way; each such
// return comes before the final copy. `pivot` is in drawn pixels from the rect's top left.
bool TurnedBlit::Draw(SDL_Texture* texture, const SDL_FRect& rect, double degrees, SDL_FPoint pivot,
                      SDL_RendererFlip flip) {
    // Quarter turns take SDL's own copying path (and no turn at all its plain copy).
    const int quarters = static_cast<int>(degrees / 90);
    // Equal only for whole quarter turns: 180 / 90 is 2 on both sides, while 45 / 90 is 0.5
    // against 0.
    if (!m_software || !texture || quarters == degrees / 90) return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    // SDL draws at the rect's size cut to whole pixels, scaling the texture to it first.
    const int drawnW = static_cast<int>(rect.w), drawnH = static_cast<int>(rect.h);
    if (drawnW < 1 || drawnH < 1) return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(&m_renderer, &scaleX, &scaleY);
    // Only plain alpha blending is reproduced, and the destination is worked out in unscaled whole
    // pixels, so any other blend mode or render scale is declined.
    if (SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND ||
        SDL_GetTextureScaleMode(texture, &scaleMode) != 0 ||
        SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 ||
        SDL_GetTextureAlphaMod(texture, &a) != 0 || scaleX != 1 || scaleY != 1)
        return false;

    const Turn turn = TurnOf(drawnW, drawnH, degrees, pivot);
    if (turn.box.w <= 0 || turn.box.h <= 0) return true;
    // Obtained before the source is locked, so a failure here has nothing to unlock.
    SDL_Texture* buffer = Buffer(turn.box.w, turn.box.h);
    if (!buffer) return false;
    const bool smooth = scaleMode != SDL_ScaleModeNearest;
    const void* srcPixels = nullptr;
    int srcPitch = 0;
    // Reading through the lock relies on the software renderer keeping a texture as plain memory,
    // which the m_software test ensures.
    if (SDL_LockTexture(texture, nullptr, const_cast<void**>(&srcPixels), &srcPitch) != 0)
        return false;
    if (drawnW != w || drawnH != h) {
        // The stretch SDL's own scaling of this draw ends in (no tint or blending before the
        // turn), into a kept picture.
        SDL_Surface* scaled = Scaled(drawnW, drawnH);
        // Wraps the locked pixels without copying them; freeing the wrapper leaves them in place.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<void*>(srcPixels), w, h, 32, srcPitch, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect whole{0, 0, w, h}, drawn{0, 0, drawnW, drawnH};
        const bool stretched = scaled && from &&
                               (smooth ? SDL_SoftStretchLinear(from, &whole, scaled, &drawn)
                                       : SDL_SoftStretch(from, &whole, scaled, &drawn)) == 0;
        if (from) SDL_FreeSurface(from);
        if (!stretched) {
            SDL_UnlockTexture(texture);
            return false;
        }
        srcPixels = scaled->pixels;
        srcPitch = scaled->pitch;
        // From here the samplers' bounds are the drawn size, which keeps them out of stale pixels
        // in a larger kept surface.
        w = drawnW;
        h = drawnH;
    }
    const SDL_Rect area{0, 0, turn.box.w, turn.box.h};
    void* dstPixels = nullptr;
    int dstPitch = 0;
    if (SDL_LockTexture(buffer, &area, &dstPixels, &dstPitch) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    // 16.16 fixed point: the cosine of 45 degrees becomes 46340.
    const int isin = static_cast<int>(turn.sine * 65536.0);
    const int icos = static_cast<int>(turn.cosine * 65536.0);
    const int cx = static_cast<int>(pivot.x * 65536.0), cy = static_cast<int>(pivot.y * 65536.0);
    constexpr int kHalf = 1 << 15;
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    const auto* src = static_cast<const Uint8*>(srcPixels);
    for (int y = 0; y < turn.box.h; ++y) {
        auto* row = static_cast<Uint8*>(dstPixels) + static_cast<std::ptrdiff_t>(y) * dstPitch;
        // Outside the turned picture stays clear, as in SDL's fresh surface.
        std::memset(row, 0, static_cast<std::size_t>(turn.box.w) * 4);
        const double srcX = turn.box.x + 0 + 0.5 - pivot.x;
        const double srcY = turn.box.y + y + 0.5 - pivot.y;
        // Turns the centre of the row's first box pixel back into the picture, then takes off half
        // a pixel to get from centres to indices. With no turn, box.x 0 and pivot 5, that is -4.5
        // + 5 - 0.5 = 0, the first pixel. Starting each row afresh keeps stepping errors from
        // adding up down the box.
        const int sdx = static_cast<int>((icos * srcX - isin * srcY) + cx - kHalf);
        const int sdy = static_cast<int>((isin * srcX + icos * srcY) + cy - kHalf);
        if (smooth)
            kSmooth[flipX][flipY](src, srcPitch, w, h, row, turn.box.w, sdx, sdy, icos, isin);
        else
            SampleNearest(src, srcPitch, w, h, row, turn.box.w, sdx, sdy, icos, isin, flipX, flipY);
    }
    // Both locks end before the copy, since SDL must not draw from a locked texture.
    SDL_UnlockTexture(buffer);
    SDL_UnlockTexture(texture);
    // The blit SDL ends with: the turned picture at the box's place, blended with the draw's
    // tint.
    SDL_SetTextureBlendMode(buffer, SDL_BLENDMODE_BLEND);
    // Set on every draw, because the kept buffer still carries the tint of the previous one.
    SDL_SetTextureColorMod(buffer, r, g, b);
    SDL_SetTextureAlphaMod(buffer, a);
    const SDL_Rect dst{static_cast<int>(rect.x) + turn.box.x, static_cast<int>(rect.y) + turn.box.y,
                       turn.box.w, turn.box.h};
    // Copies only the area just written; the rest of the buffer may hold an earlier picture.
    SDL_RenderCopy(&m_renderer, buffer, &area, &dst);
    return true;
}

}  // namespace lh::desktop
