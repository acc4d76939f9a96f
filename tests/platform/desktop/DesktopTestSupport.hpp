#pragma once
// Off-screen drawing for the desktop tests: a software-rendered picture, the caches and the
// frame drawer over it, and pixel reads in SDL's top-left coordinates.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/FrameDrawer.hpp"
#include "platform/desktop/OffscreenTarget.hpp"
#include "platform/desktop/Renderer2D.hpp"
#include "platform/desktop/TextureCache.hpp"

namespace lh::desktop {

/// A `width` x `height` picture drawn by the back-end's own drawing code.
class OffscreenFrame {
public:
    OffscreenFrame(int width, int height) {
        TTF_Init();
        std::string error;
        target = OffscreenTarget::Create(width, height, error);
        EXPECT_TRUE(target) << error;
        textures = std::make_unique<TextureCache>(target->renderer(), target->format());
        fonts = std::make_unique<FontCache>(target->renderer(), std::filesystem::path());
        renderer = std::make_unique<Renderer2D>(target->renderer(), *textures, *fonts);
        drawer = std::make_unique<FrameDrawer>(*renderer, nullptr);
    }
    ~OffscreenFrame() {
        drawer.reset();
        renderer.reset();
        fonts.reset();
        textures.reset();
        target.reset();
        TTF_Quit();
    }

    /// Draws `engine` with every raster it needs made (the look a player sees once loaded).
    void Draw(Engine& engine) {
        drawer->Draw(engine);
        textures->WaitIdle();
        drawer->Draw(engine);
        ReadBack();
    }
    /// 0xRRGGBB at a pixel (top-left origin).
    Uint32 At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width() + x)] & 0xffffff;
    }
    int width() const { return target->surface().w; }
    int height() const { return target->surface().h; }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<FontCache> fonts;
    std::unique_ptr<Renderer2D> renderer;
    std::unique_ptr<FrameDrawer> drawer;
    std::vector<Uint32> pixels;

private:
    void ReadBack() {
        pixels.assign(static_cast<std::size_t>(width() * height()), 0);
        SDL_RenderReadPixels(&target->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             width() * 4);
    }
};

/// An SVG filled with one colour per vertical band, `width` x `height` pixels.
inline std::string BandsSvg(int width, int height, const std::vector<std::string>& colours) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\">";
    double band = double(width) / colours.size();
    for (std::size_t i = 0; i < colours.size(); ++i)
        s += "<rect x=\"" + std::to_string(band * i) + "\" y=\"0\" width=\"" +
             std::to_string(band) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
             colours[i] + "\"/>";
    return s + "</svg>";
}

}  // namespace lh::desktop
