#include <gtest/gtest.h>

#include "platform/desktop/ImageLibrary.hpp"

namespace lh::desktop {
namespace {

// SDL_image is loaded when an image is first decoded; a machine without it, or with a build
// lacking a function the game calls, gets a message naming what is missing.
TEST(ImageLibraryTest, LoadsEveryFunctionOrNamesWhatIsMissing) {
    struct Case {
        const char* soname;
        bool loads;
        const char* named;
    };
    for (const Case& c : {Case{ImageLibrary::kSoname, true, ""},
                          Case{"libSDL2_image-no-such-build.so.0", false,
                               "cannot load libSDL2_image-no-such-build.so.0"},
                          Case{"libz.so.1", false, "libz.so.1 has no IMG_Linked_Version"}}) {
        ImageLibrary lib;
        std::string error;
        EXPECT_EQ(ImageLibrary::Load(c.soname, lib, error), c.loads) << c.soname;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.soname << ": " << error;
        if (c.loads) {
            EXPECT_TRUE(lib.Load_File && lib.Load_RW && lib.LoadSVG_RW && lib.SavePNG);
            EXPECT_EQ(lib.version, ImageLibrary::BuiltVersion()) << "the one built against";
        }
    }
}

}  // namespace
}  // namespace lh::desktop
