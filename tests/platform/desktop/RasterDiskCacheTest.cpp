#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.hpp"
#include "platform/desktop/DesktopTestSupport.hpp"
#include "platform/desktop/RasterDiskCache.hpp"
#include "platform/render/TempAssets.hpp"

namespace lh::desktop {
namespace {

namespace fs = std::filesystem;

/// A cache folder of its own, gone after the test.
struct CacheFolder {
    TempAssets assets;
    fs::path path = assets.root() / "raster-cache";
};

/// Rasters of one SVG through a texture cache that keeps them in `folder`: how many were read
/// from the folder, and the texture's centre colour.
struct Pass {
    std::uint64_t fromDisk = 0, made = 0;
    Uint32 centre = 0;
};
Pass Draw(const fs::path& svg, const fs::path& folder, int width, int height) {
    OffscreenFrame frame(width, height);
    TextureCache cache(frame.target->renderer(), frame.target->format(), 1, folder);
    cache.Get(svg, width, height);
    cache.WaitIdle();
    auto view = cache.Get(svg, width, height);
    EXPECT_TRUE(view.texture);
    SDL_Renderer& r = frame.target->renderer();
    SDL_RenderCopy(&r, view.texture, nullptr, nullptr);
    Uint32 pixel = 0;
    SDL_Rect centre{width / 2, height / 2, 1, 1};
    SDL_RenderReadPixels(&r, &centre, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    return {cache.RastersFromDisk(), cache.RastersMade(), pixel & 0xffffff};
}

TEST(RasterDiskCache, ALaterRunReadsTheRasterUntilTheFileOrTheSizeChanges) {
    CacheFolder folder;
    auto svg = folder.assets.Write("art/red.svg", BandsSvg(40, 40, {"#ff0000"}));
    Pass first = Draw(svg, folder.path, 32, 32);
    EXPECT_EQ(first.fromDisk, 0u);
    EXPECT_EQ(first.centre, 0xff0000u);

    Pass again = Draw(svg, folder.path, 32, 32);
    EXPECT_EQ(again.fromDisk, 1u) << "the second run reads what the first drew";
    EXPECT_EQ(again.centre, 0xff0000u);

    EXPECT_EQ(Draw(svg, folder.path, 48, 32).fromDisk, 0u) << "another size is drawn anew";

    folder.assets.Write("art/red.svg", BandsSvg(40, 40, {"#0000ff"}));
    Pass changed = Draw(svg, folder.path, 32, 32);
    EXPECT_EQ(changed.fromDisk, 0u) << "an edited file is drawn anew, not read stale";
    EXPECT_EQ(changed.centre, 0x0000ffu);
}

TEST(RasterDiskCache, AFileThatCannotBeTrustedIsSaidAndDrawnAgain) {
    CacheFolder folder;
    auto svg = folder.assets.Write("art/red.svg", BandsSvg(40, 40, {"#ff0000"}));
    // What each damage does to the one file the first run wrote.
    struct Damage {
        const char* name;
        void (*apply)(const fs::path&);
    } damages[] = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 100); }},
        {"cut in its header", [](const fs::path& f) { fs::resize_file(f, 12); }},
        {"a flipped pixel",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(-10, std::ios::end);
             io.put('\x5a');
         }},
        {"another layout",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(8);
             io.put('\x7f');
         }},
        {"not a raster", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        fs::remove_all(folder.path);
        Draw(svg, folder.path, 32, 32);
        ASSERT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
        const fs::path file = fs::directory_iterator(folder.path)->path();
        d.apply(file);
        LogCapture log;
        Pass pass = Draw(svg, folder.path, 32, 32);
        EXPECT_EQ(pass.fromDisk, 0u);
        EXPECT_EQ(pass.centre, 0xff0000u) << "drawn again from the SVG";
        EXPECT_TRUE(log.Contains(file.string())) << "the warning names the file";
        EXPECT_EQ(Draw(svg, folder.path, 32, 32).fromDisk, 1u) << "and written whole again";
    }
}

}  // namespace
}  // namespace lh::desktop
