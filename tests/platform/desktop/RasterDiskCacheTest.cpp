#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.hpp"
#include "platform/desktop/DesktopTestSupport.hpp"
#include "platform/desktop/ImageLibrary.hpp"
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
/// from the folder, and every pixel of the raster drawn over grey (0xAARRGGBB).
struct Pass {
    std::uint64_t fromDisk = 0, made = 0;
    std::vector<Uint32> pixels;
    Uint32 centre = 0;  // RRGGBB
};
Pass Draw(const fs::path& svg, const fs::path& folder, int width, int height) {
    OffscreenFrame frame(width, height);
    TextureCache cache(frame.target->renderer(), frame.target->format(), 1, folder);
    cache.Get(svg, width, height);
    cache.WaitIdle();
    auto view = cache.Get(svg, width, height);
    EXPECT_TRUE(view.exact);
    SDL_Renderer& r = frame.target->renderer();
    SDL_SetRenderDrawColor(&r, 128, 128, 128, 255);
    SDL_RenderClear(&r);
    SDL_RenderCopy(&r, view.texture, nullptr, nullptr);
    Pass pass{cache.RastersFromDisk(), cache.RastersMade(),
              std::vector<Uint32>(static_cast<std::size_t>(width) * height)};
    SDL_RenderReadPixels(&r, nullptr, SDL_PIXELFORMAT_ARGB8888, pass.pixels.data(), width * 4);
    pass.centre = pass.pixels[static_cast<std::size_t>(height / 2 * width + width / 2)] & 0xffffff;
    return pass;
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

TEST(RasterDiskCache, ABigRasterReadIntoItsTextureLooksAsDrawn) {
    CacheFolder folder;
    struct Case {
        const char* name;
        std::string svg;
    } cases[] = {
        {"opaque", BandsSvg(80, 80, {"#ff0000", "#00ff00", "#0000ff"})},
        {"with transparency",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"80\">"
         "<circle cx=\"40\" cy=\"40\" r=\"30\" fill=\"#ff8000\" fill-opacity=\"0.5\"/></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto svg = folder.assets.Write(std::string("art/") + c.name + ".svg", c.svg);
        Pass drawn = Draw(svg, folder.path, 512, 512);
        EXPECT_EQ(drawn.fromDisk, 0u);
        Pass read = Draw(svg, folder.path, 512, 512);
        EXPECT_EQ(read.fromDisk, 1u);
        EXPECT_TRUE(drawn.pixels == read.pixels) << "every pixel as drawn";
    }
}

TEST(RasterDiskCache, PeekAndLoadIntoASurfaceOfTheStoredShape) {
    CacheFolder folder;
    RasterDiskCache disk(folder.path, "test");
    SDL_Surface* stored = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(stored);
    SDL_FillRect(stored, nullptr, 0x80112233);
    disk.Store("k", *stored, false);
    int w = 0, h = 0;
    std::uint32_t format = 0;
    ASSERT_TRUE(disk.Peek("k", w, h, format));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_FALSE(disk.Peek("other", w, h, format));

    bool opaque = true;
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(disk.Load("k", opaque, into), into) << "read into the surface given";
    EXPECT_FALSE(opaque);
    EXPECT_EQ(static_cast<Uint32*>(into->pixels)[11], 0x80112233u);
    SDL_Surface* narrow = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* own = disk.Load("k", opaque, narrow);
    ASSERT_TRUE(own);
    EXPECT_NE(own, narrow) << "a surface of another shape is left alone";
    EXPECT_EQ(own->w, 4);
    // Rows wider apart than the file's (a texture's padded pitch) each land at their own row.
    std::vector<Uint32> padded(6 * 3, 0);
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormatFrom(padded.data(), 4, 3, 32, 6 * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(disk.Load("k", opaque, wide), wide);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(padded[static_cast<std::size_t>(y * 6 + x)], x < 4 ? 0x80112233u : 0u)
                << x << "," << y;
    for (SDL_Surface* s : {stored, into, narrow, own, wide}) SDL_FreeSurface(s);
}

// SDL_image is loaded only to draw a raster anew: a launch whose rasters all come from the
// disk cache draws without it (it costs a launch a sixth of its libraries).
// What a launch from a warm cache does, in a process that has not loaded SDL_image: empty
// when it needed the library nowhere, else what went wrong.
std::string ReadFromDiskWithoutSdlImage() {
    auto loaded = [] {
        void* handle = dlopen(ImageLibrary::kSoname, RTLD_LAZY | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    };
    if (loaded()) return "the test program loads SDL_image by itself";
    CacheFolder folder;
    auto svg = folder.assets.Write("art/red.svg", BandsSvg(40, 40, {"#ff0000"}));
    // An earlier run, in a process of its own, draws the raster and keeps it.
    const pid_t earlier = fork();
    if (earlier < 0) return "cannot fork";
    if (earlier == 0) _exit(Draw(svg, folder.path, 32, 32).centre == 0xff0000u ? 0 : 1);
    int status = 0;
    if (waitpid(earlier, &status, 0) != earlier || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the earlier run did not draw the raster";
    Pass pass = Draw(svg, folder.path, 32, 32);
    if (pass.fromDisk != 1u) return "the raster was not read from the cache";
    if (pass.centre != 0xff0000u) return "the raster read back has other pixels";
    if (loaded()) return "reading the raster loaded SDL_image";
    return "";
}

TEST(RasterDiskCache, RastersReadFromDiskNeedNoSdlImage) {
    // Earlier tests of this program load SDL_image when it runs as one process: the check runs
    // in a fresh run of the program that holds only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = ReadFromDiskWithoutSdlImage();
            std::fprintf(stderr, "%s\n", failure.empty() ? "ok" : failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lh::desktop
