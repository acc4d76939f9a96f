#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/desktop/WindowIcon.hpp"
#include "platform/render/TempAssets.hpp"

namespace lh::desktop {
namespace {

// Alpha of the pixel at (x, y) of an RGBA32 surface (bytes R, G, B, A in memory).
std::uint8_t AlphaAt(const SDL_Surface& s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch;
    return row[x * 4 + 3];
}

TEST(WindowIcon, TheGamesIconDrawsAsARoundedTileWithTransparentCorners) {
    std::string error;
    const auto file = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets/art/app/icon.svg";
    WindowIcon::Surface icon = WindowIcon::Load(file, error);
    ASSERT_TRUE(icon) << error;
    EXPECT_EQ(icon->w, 256);
    EXPECT_EQ(icon->h, 256);
    EXPECT_EQ(icon->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    // The desktop draws the icon over its own background: outside the tile's rounded corners
    // nothing may be painted, inside everything is.
    EXPECT_EQ(AlphaAt(*icon, 2, 2), 0);
    EXPECT_EQ(AlphaAt(*icon, 253, 253), 0);
    EXPECT_EQ(AlphaAt(*icon, 128, 128), 255);
    EXPECT_EQ(AlphaAt(*icon, 40, 230), 255);
}

TEST(WindowIcon, AFileThatHoldsNoPictureIsAnErrorNamingIt) {
    TempAssets assets;
    const struct {
        const char* what;
        std::filesystem::path file;
    } cases[] = {
        {"missing", assets.root() / "art/app/none.svg"},
        {"not an image", assets.Write("art/app/notes.svg", "icon to come")},
        {"a folder", assets.Write("art/app/x.txt", "").parent_path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(WindowIcon::Load(c.file, error));
        EXPECT_NE(error.find("window icon \"" + c.file.string() + "\""), std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace lh::desktop
