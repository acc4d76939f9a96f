// A turned draw through the kept buffer gives SDL's own pixels: each case is drawn by SDL's
// software renderer and by TurnedBlit into two equal pictures, which must match to the byte.

#include "platform/desktop/TurnedBlit.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace lh::desktop {
namespace {

// The random placements below start at about -30 and end near 100, so on pictures this size a draw
// can cross an edge or miss the picture.
constexpr int kSide = 96;

// A picture with its own software renderer, and textures made on it.
struct Target {
    // The software renderer draws straight into the surface's pixels, so the surface is made first
    // and has to outlive the renderer. The destructor therefore takes them down in the opposite
    // order.
    Target() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A backdrop of varied colours, so that blending shows.
    void Fill() {
        // Walking the picture as one run of pixels needs rows without padding. 96 pixels of 4
        // bytes make 384 bytes a row, which SDL does not pad.
        auto* p = static_cast<Uint32*>(surface->pixels);
        // The product wraps at 32 bits and its low 24 bits become the colour: i = 0 gives
        // 0xff000000, i = 1 gives 0xff3779b1. Nothing here is random, so both targets start from
        // the same backdrop.
        for (int i = 0; i < kSide * kSide; ++i)
            p[i] = 0xff000000u | (static_cast<Uint32>(i * 2654435761u) & 0x00ffffffu);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// A streaming ARGB8888 texture of random pixels: alpha random, or all 255 when opaque; `blocky`
// gives blocks of one colour inside a clear margin, like a sprite's flat colour.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, int w, int h, bool opaque, bool blocky,
                         unsigned seed) {
    // Only a streaming texture can be filled through SDL_LockTexture.
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(t, nullptr, &pixels, &pitch);
    // The generator starts from the seed alone, so two calls with equal arguments make equal
    // pixels, even on different renderers.
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 v = random();
            if (blocky) {
                // The margin is a quarter of each side, rounded down. A 7x13 texture clears
                // columns 0 and 6 and rows 0-2 and 10-12; a 2x3 texture has no margin because both
                // quarters are 0.
                const bool margin = x < w / 4 || y < h / 4 || x >= w - w / 4 || y >= h - h / 4;
                // Each 3x3 block seeds a generator of its own, so its pixels share one colour. The
                // factor 977 keeps rows of blocks apart while there are fewer than 977 blocks
                // across.
                v = margin ? 0 : std::mt19937(seed + (y / 3) * 977 + x / 3)();
            }
            // This comes after the margin is chosen, so an opaque blocky texture has a solid black
            // margin instead of a clear one.
            if (opaque) v |= 0xff000000u;
            // Rows are found through the pitch SDL returned, which may be larger than w * 4.
            std::memcpy(static_cast<Uint8*>(pixels) + y * pitch + x * 4, &v, 4);
        }
    SDL_UnlockTexture(t);
    return t;
}

TEST(TurnedBlit, EveryCaseGivesSdlsOwnPixels) {
    Target sdl, ours;
    TurnedBlit turned(*ours.renderer);
    // Exact quarter turns stand beside angles just off them, such as 89.999 and 1e-7, along with
    // negative angles and ones past a full turn.
    const double angles[] = {0,     90,     180,   270, -90,    360,   450,    0.5,        -0.5,
                             1e-7,  33.3,   45,    60,  89.999, 90.1,  135.75, 179.9,      200,
                             269.5, 300.25, 359.9, -17, -135,   721.3, 1e3,    12.3456789, -359.99};
    const SDL_RendererFlip flips[] = {
        SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL,
        static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)};
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {2, 3}, {7, 13}, {24, 40}, {61, 17}};
    // A fixed seed repeats the same cases on each run, so a reported failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    // The loops make 5 sizes * 2 * 4 * 27 angles * 4 flips = 4320 cases.
    int cases = 0, drawnHere = 0;
    for (const Size size : sizes)
        for (int opaque = 0; opaque < 2; ++opaque)
            for (int linear = 0; linear < 4; ++linear) {
                // The counter `linear` holds two choices: odd values filter linearly, and 2 and 3
                // use blocky pixels. So 0 is nearest with random pixels and 3 is linear with
                // blocks.
                const bool blocky = linear >= 2;
                // The seed leaves `linear` out, so nearest and linear filtering are tried on the
                // same pixels. An opaque 7x13 texture gets 917 + 91 + 1 = 1009.
                const unsigned seed = static_cast<unsigned>(size.w * 131 + size.h * 7 + opaque);
                // A texture can be drawn only by the renderer that made it, so the same picture is
                // built once for each side.
                SDL_Texture* a = MakeTexture(sdl.renderer, size.w, size.h, opaque, blocky, seed);
                SDL_Texture* b = MakeTexture(ours.renderer, size.w, size.h, opaque, blocky, seed);
                const SDL_ScaleMode mode = linear % 2 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
                SDL_SetTextureScaleMode(a, mode);
                SDL_SetTextureScaleMode(b, mode);
                for (const double angle : angles)
                    for (const SDL_RendererFlip flip : flips) {
                        // Placement, pivot, scale, tint and clip vary from case to case:
                        // partly off each edge, pivots inside and out, fractions of pixels.
                        const float scales[] = {1, 1, 1, 1.5f, 0.97f, 1.0137f, 0.5f};
                        // Three of the seven entries are 1, so unscaled draws come up most often.
                        // Scaling a 1x1 texture by 0.5 gives a draw smaller than a pixel.
                        const float scale = scales[random() % 7];
                        // Braces evaluate their parts from left to right, which keeps the order of
                        // the random draws fixed.
                        const SDL_FRect rect{
                            unit(random) * 130 - 30 + (unit(random) < 0.5f ? 0.5f : 0),
                            unit(random) * 130 - 30, size.w * scale, size.h * scale};
                        // Kind 0 is the centre, 1 the top left corner, and 2 a point from one size
                        // before the rectangle to one size past it. For a width of 24, that is -24
                        // to 48.
                        const int pivotKind = static_cast<int>(unit(random) * 3);
                        const SDL_FPoint pivot =
                            pivotKind == 0   ? SDL_FPoint{rect.w / 2, rect.h / 2}
                            : pivotKind == 1 ? SDL_FPoint{0, 0}
                                             : SDL_FPoint{unit(random) * 3 * rect.w - rect.w,
                                                          unit(random) * 3 * rect.h - rect.h};
                        const Uint8 r = unit(random) < 0.5f ? 255 : static_cast<Uint8>(random());
                        const Uint8 g = unit(random) < 0.5f ? 255 : static_cast<Uint8>(random());
                        const Uint8 bl = unit(random) < 0.5f ? 255 : static_cast<Uint8>(random());
                        const Uint8 alpha =
                            unit(random) < 0.5f ? 255 : static_cast<Uint8>(random());
                        // An opaque raster is copied without blending unless its tint fades.
                        const SDL_BlendMode blend = opaque && alpha == 255 && unit(random) < 0.5f
                                                        ? SDL_BLENDMODE_NONE
                                                        : SDL_BLENDMODE_BLEND;
                        const bool clipped = unit(random) < 0.3f;
                        const SDL_Rect clip{static_cast<int>(unit(random) * 40),
                                            static_cast<int>(unit(random) * 40), 30, 45};
                        // Both backdrops are painted anew, so nothing left by one case can affect
                        // the next.
                        for (Target* t : {&sdl, &ours}) {
                            t->Fill();
                            // The clip stays on the renderer between cases, so an unclipped case
                            // has to clear it with a null pointer.
                            SDL_RenderSetClipRect(t->renderer, clipped ? &clip : nullptr);
                        }
                        for (SDL_Texture* t : {a, b}) {
                            SDL_SetTextureColorMod(t, r, g, bl);
                            SDL_SetTextureAlphaMod(t, alpha);
                            SDL_SetTextureBlendMode(t, blend);
                        }
                        SDL_RenderCopyExF(sdl.renderer, a, nullptr, &rect, angle, &pivot, flip);
                        // False means the caller must draw. The fallback then makes the same SDL
                        // call as the other side, so a Draw that painted something before refusing
                        // could show up as differing pixels.
                        if (turned.Draw(b, rect, angle, pivot, flip))
                            ++drawnHere;
                        else
                            SDL_RenderCopyExF(ours.renderer, b, nullptr, &rect, angle, &pivot,
                                              flip);
                        // SDL may queue render commands, so the pixels can be compared only after
                        // both queues are flushed.
                        SDL_RenderFlush(sdl.renderer);
                        SDL_RenderFlush(ours.renderer);
                        ++cases;
                        int differing = 0;
                        const auto* p = static_cast<const Uint32*>(sdl.surface->pixels);
                        const auto* q = static_cast<const Uint32*>(ours.surface->pixels);
                        for (int i = 0; i < kSide * kSide; ++i) differing += p[i] != q[i];
                        ASSERT_EQ(differing, 0)
                            << size.w << "x" << size.h << (opaque ? " opaque" : " translucent")
                            << (linear % 2 ? " linear" : " nearest") << (blocky ? " blocky" : "")
                            << " angle " << angle << " flip " << flip << " rect " << rect.x << ","
                            << rect.y << " " << rect.w << "x" << rect.h << " pivot " << pivot.x
                            << "," << pivot.y << " tint " << int(r) << "," << int(g) << ","
                            << int(bl) << "," << int(alpha) << " blend " << blend
                            << (clipped ? " clipped" : "");
                    }
                // Textures go before their renderers, which live until the end of the test.
                SDL_DestroyTexture(a);
                SDL_DestroyTexture(b);
            }
    // Most cases took the kept buffer's path, not SDL's.
    EXPECT_GT(drawnHere, cases / 2) << drawnHere << " of " << cases;
}

// Checks which draws the kept buffer accepts. The same 8x8 texture is accepted at 30 degrees, but
// refused at 90 and when the target is only 0.9 pixels wide.
TEST(TurnedBlit, LeavesOtherRenderersToSdl) {
    Target target;
    TurnedBlit turned(*target.renderer);
    SDL_Texture* t = MakeTexture(target.renderer, 8, 8, false, false, 1);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_FRect rect{10, 10, 8, 8};
    EXPECT_TRUE(turned.Draw(t, rect, 30, {4, 4}, SDL_FLIP_NONE));
    // Whole quarter turns and draws under a pixel are SDL's.
    EXPECT_FALSE(turned.Draw(t, rect, 90, {4, 4}, SDL_FLIP_NONE));
    EXPECT_FALSE(turned.Draw(t, {10, 10, 0.9f, 8}, 30, {4, 4}, SDL_FLIP_NONE));
    SDL_DestroyTexture(t);
}

}  // namespace
}  // namespace lh::desktop
