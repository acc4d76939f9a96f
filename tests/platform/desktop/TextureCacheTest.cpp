/*
 * Checks how an SVG's root is rewritten for a new size, and how TextureCache makes, substitutes
 * and frees rasters. Get returns the best view it has at once and may ask for a better one; the
 * finished raster is uploaded by a later BeginFrame or by WaitIdle. BeginFrame also moves on the
 * frame count by which a new size is held and an undrawn raster ages, so the tests step frames by
 * hand. Each test builds its own files and OffscreenFrame, so counts and bytes start from nothing.
 */
#include <gtest/gtest.h>

#include "platform/desktop/DesktopTestSupport.hpp"
#include "platform/render/TempAssets.hpp"

namespace lh::desktop {
namespace {

TEST(ResizeSvg, TheRootElementTakesTheNewSizeAndLetsTheAspectGo) {
    std::string svg =
        R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="80" height="40" )"
        R"(viewBox="0 0 80 40" preserveAspectRatio="xMidYMid"><rect stroke-width="3"/></svg>)";
    // The new size comes first, then the old one, which is needed only when the file has no
    // viewBox.
    std::string out = ResizeSvg(svg, 33, 17, 80, 40);
    EXPECT_NE(out.find(R"(<svg width="33" height="17" preserveAspectRatio="none")"),
              std::string::npos)
        << out;
    // The viewBox has to survive: with the aspect set to none, it is what stretches the 80 by 40
    // drawing to fill 33 by 17.
    EXPECT_NE(out.find(R"(viewBox="0 0 80 40")"), std::string::npos);
    EXPECT_EQ(out.find("xMidYMid"), std::string::npos);
    EXPECT_NE(out.find(R"(stroke-width="3")"), std::string::npos)
        << "other elements stay as they were";
    // Without a viewBox the old size becomes one, so the drawing scales.
    EXPECT_NE(ResizeSvg(R"(<svg width="80" height="40"/>)", 8, 4, 80, 40)
                  .find(R"(viewBox="0 0 80 40"/>)"),
              std::string::npos);
    // Text without an svg root gives an empty string.
    EXPECT_EQ(ResizeSvg("<png>", 8, 4, 80, 40), "");
}

TEST(TextureCache, RastersAreMadeAtTheDrawnSizeOnceASizeHolds) {
    TempAssets assets;
    auto path = assets.Write("art/wide.svg", BandsSvg(80, 40, {"#ff0000", "#0000ff"}));
    OffscreenFrame frame(64, 64);
    TextureCache& cache = *frame.textures;
    EXPECT_FALSE(cache.Get(path, 33, 17).texture) << "the first raster is still being made";
    // Finishes the pending work and uploads it, so the next Get sees the raster without a new
    // frame.
    cache.WaitIdle();
    auto first = cache.Get(path, 33, 17);
    ASSERT_TRUE(first.texture);
    EXPECT_TRUE(first.exact);
    EXPECT_EQ(first.width, 33);
    EXPECT_EQ(first.height, 17);  // not kept at the file's 2:1

    // A new size (a zoom) draws the nearest raster until it has held for a few frames.
    for (int frameNo = 1; frameNo < TextureCache::kStableFrames; ++frameNo) {
        // These frames number one less than kStableFrames, so the request must still be waiting
        // when the loop ends.
        cache.BeginFrame();
        auto view = cache.Get(path, 40, 20);
        EXPECT_FALSE(view.exact);
        EXPECT_EQ(view.width, 33);
    }
    cache.BeginFrame();
    cache.Get(path, 40, 20);  // held long enough: asked for now
    cache.WaitIdle();
    cache.BeginFrame();
    EXPECT_TRUE(cache.Get(path, 40, 20).exact);
    // One raster at 33 by 17 and one at 40 by 20: the frames spent waiting made none.
    EXPECT_EQ(cache.RastersMade(), 2u);

    // Unused rasters go after a while.
    std::size_t before = cache.TextureBytes();
    // Only the 40 by 20 raster is drawn here, so the other one ages past the limit alone. Its 33 *
    // 17 * 4 = 2244 bytes are all that goes.
    for (int i = 0; i <= TextureCache::kEvictFrames + 1; ++i) {
        cache.BeginFrame();
        cache.Get(path, 40, 20);
    }
    EXPECT_EQ(cache.TextureBytes(), before - 33 * 17 * 4);
}

TEST(TextureCache, ALargeRasterNobodyDrawsGoesSoonerThanASmallOne) {
    TempAssets assets;
    auto big = assets.Write("art/big.svg", BandsSvg(80, 40, {"#ff0000"}));
    auto small = assets.Write("art/small.svg", BandsSvg(80, 40, {"#0000ff"}));
    OffscreenFrame frame(16, 16);
    TextureCache& cache = *frame.textures;
    cache.Get(big, 512, 512);  // 1 MiB (no preview first): a background, a full-screen panel
    cache.Get(small, 40, 20);
    cache.WaitIdle();
    const std::size_t smallBytes = 40 * 20 * 4;
    // Makes sure the big raster really counts as large; otherwise the shorter limit would not
    // apply to it.
    ASSERT_GE(cache.TextureBytes(), TextureCache::kLargeRasterBytes + smallBytes);
    // Neither image is drawn in these frames, so both age alike and only their size decides which
    // goes.
    for (int i = 0; i <= TextureCache::kLargeEvictFrames + 1; ++i) cache.BeginFrame();
    EXPECT_EQ(cache.TextureBytes(), smallBytes) << "the large one is freed, the small one kept";
    cache.Get(big, 512, 512);
    cache.WaitIdle();
    cache.BeginFrame();
    EXPECT_TRUE(cache.Get(big, 512, 512).exact) << "and made again when drawn again";
}

// Frames until a raster asked for now is up, uploaded by BeginFrame as in the game (WaitIdle
// uploads mid-frame instead).
TextureCache::View DrawUntilExact(TextureCache& cache, const std::filesystem::path& path, int w,
                                  int h, const TextureCache::Look& look = {}) {
    TextureCache::View view;
    // The limit of 2000 tries, about two seconds or more, keeps a raster that never comes from
    // hanging the test. The view is then returned inexact, for the caller to notice. Asking in
    // every frame also lets a new size hold long enough to be made.
    for (int i = 0; i < 2000 && !view.exact; ++i) {
        if (i) SDL_Delay(1);
        cache.BeginFrame();
        view = cache.Get(path, w, h, look);
    }
    return view;
}

TEST(TextureCache, ATintedFirstLookIsMadeTintedWithNoPlainRasterBeforeIt) {
    TempAssets assets;
    auto path = assets.Write("art/panel.svg", BandsSvg(80, 40, {"#ffffff"}));
    OffscreenFrame frame(16, 16);
    TextureCache& cache = *frame.textures;
    TextureCache::Look dim;
    dim.tint = Color{0, 0, 0, 0.5f};
    auto view = DrawUntilExact(cache, path, 40, 20, dim);
    EXPECT_TRUE(view.tinted);
    // A plain raster made first would bring this count to 2.
    EXPECT_EQ(cache.RastersMade(), 1u) << "no plain raster made to stand in for it";
    EXPECT_EQ(cache.TextureBytes(), 40u * 20 * 4);
}

TEST(TextureCache, ATintedTurnedLookNeverFilesItsPlainStandInUnderTheUprightImage) {
    TempAssets assets;
    auto path = assets.Write("art/limb.svg", BandsSvg(40, 20, {"#ffffff"}));
    OffscreenFrame frame(16, 16);
    TextureCache& cache = *frame.textures;
    TextureCache::Look turned;
    // A quarter turn swaps the sides of the box: 40 by 20 becomes 20 by 40.
    turned.degrees = 90;
    turned.tint = Color{1, 0, 0, 1};
    // Held long enough, both the tinted turned look and its untinted stand-in are asked for.
    for (int i = 0; i <= TextureCache::kStableFrames; ++i) {
        cache.BeginFrame();
        cache.Get(path, 40, 20, turned);
    }
    cache.WaitIdle();
    cache.BeginFrame();
    auto view = cache.Get(path, 40, 20, turned);
    ASSERT_TRUE(view.texture);
    EXPECT_EQ(view.width, 20) << "the turned picture's box";
    EXPECT_FALSE(cache.Get(path, 40, 20).texture) << "the upright image has no raster yet";
    cache.WaitIdle();
    cache.BeginFrame();
    auto upright = cache.Get(path, 40, 20);
    ASSERT_TRUE(upright.exact);
    EXPECT_EQ(upright.width, 40);
    EXPECT_EQ(upright.height, 20);
}

TEST(TextureCache, AZoomDropsTheBigRasterItLeftAsSoonAsTheNewSizeIsUp) {
    TempAssets assets;
    auto path = assets.Write("art/sky.svg", BandsSvg(80, 80, {"#3080ff"}));
    const std::size_t old = 512 * 512 * 4, zoomed = 520 * 520 * 4;
    {
        OffscreenFrame frame(16, 16);
        TextureCache& cache = *frame.textures;
        DrawUntilExact(cache, path, 512, 512);
        // While 520 is being made, the 512 raster is drawn only in its place. That doesn't count
        // as a use of its own size, so it goes once the new one is up.
        EXPECT_TRUE(DrawUntilExact(cache, path, 520, 520).exact);
        EXPECT_EQ(cache.TextureBytes(), zoomed) << "only the stand-in drew the old size";
    }
    {
        // The same image drawn at two sizes each frame keeps both.
        OffscreenFrame frame(16, 16);
        TextureCache& cache = *frame.textures;
        DrawUntilExact(cache, path, 512, 512);
        TextureCache::View view;
        for (int i = 0; i < 2000 && !view.exact; ++i) {
            SDL_Delay(1);
            cache.BeginFrame();
            // Asking for the old size by name in each frame is what marks it as still in use.
            cache.Get(path, 512, 512);
            view = cache.Get(path, 520, 520);
        }
        EXPECT_TRUE(view.exact);
        // Both stay: 1048576 + 1081600 bytes.
        EXPECT_EQ(cache.TextureBytes(), old + zoomed);
    }
}

TEST(TextureCache, AnUndrawnRasterGoesOnTheFrameItsTimeIsUp) {
    TempAssets assets;
    auto path = assets.Write("art/wide.svg", BandsSvg(80, 40, {"#ff0000"}));
    struct Case {
        int width, height, keep;
    } cases[] = {{40, 20, TextureCache::kEvictFrames}, {512, 512, TextureCache::kLargeEvictFrames}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        OffscreenFrame frame(16, 16);
        TextureCache& cache = *frame.textures;
        DrawUntilExact(cache, path, c.width, c.height);
        // Drawn again later: the time counts from this draw, not the first.
        for (int i = 0; i < c.keep / 2; ++i) cache.BeginFrame();
        // Half the limit has passed, so the raster is still there, and this draw starts its time
        // again.
        cache.Get(path, c.width, c.height);
        // A raster lasts exactly keep frames after its last draw: with a keep of 10, the tenth
        // BeginFrame leaves it and the eleventh frees it.
        for (int i = 0; i < c.keep; ++i) cache.BeginFrame();
        EXPECT_EQ(cache.TextureBytes(), static_cast<std::size_t>(c.width) * c.height * 4);
        cache.BeginFrame();
        EXPECT_EQ(cache.TextureBytes(), 0u);
    }
}

TEST(TextureCache, AnUnreadableImageIsReportedAndNeverDrawn) {
    TempAssets assets;
    auto broken = assets.Write("art/broken.svg", "not an image");
    OffscreenFrame frame(16, 16);
    EXPECT_FALSE(frame.textures->Get(broken, 10, 10).texture);
    frame.textures->WaitIdle();
    // The first Get has no texture even for a good image, so it is this one, after the work has
    // finished, that shows the failure.
    EXPECT_FALSE(frame.textures->Get(broken, 10, 10).texture);
    EXPECT_FALSE(frame.textures->Get(assets.root() / "art/missing.svg", 10, 10).texture);
}

}  // namespace
}  // namespace lh::desktop
