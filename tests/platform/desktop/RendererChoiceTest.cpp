#include <gtest/gtest.h>

#include "platform/desktop/RendererChoice.hpp"

namespace lh::desktop {
namespace {

struct ChoiceCase {
    const char* requested;   // SDL_RENDER_DRIVER, "" when unset
    const char* made;        // the renderer SDL made
    const char* glRenderer;  // its GL_RENDERER
    bool software;           // the window ends with SDL's software renderer
    const char* because;     // a part of the reason
};

TEST(RendererChoice, ASoftwareRasteriserBehindOpenGlGivesWayUnlessTheDriverWasNamed) {
    const ChoiceCase cases[] = {
        {"", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true, "llvmpipe"},
        {"", "opengles2", "softpipe", true, "software rasteriser"},
        {"", "opengl", "Software Rasterizer", true, "software rasteriser"},
        {"", "opengl", "D3D12 (Microsoft Basic Render Driver)", true, "software rasteriser"},
        {"", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, "Intel"},
        {"", "opengl", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false, "radeonsi"},
        {"", "opengl", "", false, "first choice"},  // the string could not be read
        {"", "software", "", true, "no other renderer"},
        {"", "vulkan", "llvmpipe", false, "first choice"},  // not an OpenGL renderer
        // A named driver always wins, even a slow one.
        {"opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false, "SDL_RENDER_DRIVER=opengl"},
        {"software", "software", "", true, "SDL_RENDER_DRIVER=software"},
        {"opengles2", "opengles2", "swrast", false, "SDL_RENDER_DRIVER"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.requested) + " / " + c.made + " / " + c.glRenderer);
        RendererChoice choice = RendererChoice::Decide(c.requested, c.made, c.glRenderer);
        EXPECT_EQ(choice.software, c.software);
        EXPECT_NE(choice.reason.find(c.because), std::string::npos) << choice.reason;
    }
}

TEST(RendererChoice, WithoutAGpuDeviceTheSoftwareRendererIsTakenBeforeOpenGlIsTried) {
    auto none = RendererChoice::BeforeOpenGl("", false);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->software);
    EXPECT_NE(none->reason.find("/dev/dri"), std::string::npos);
    EXPECT_FALSE(RendererChoice::BeforeOpenGl("", true)) << "a GPU: OpenGL is made and asked";
    EXPECT_FALSE(RendererChoice::BeforeOpenGl("opengl", false)) << "a named driver wins";
}

}  // namespace
}  // namespace lh::desktop
