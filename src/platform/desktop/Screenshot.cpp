/*
 * Copies the renderer's pixels into a surface of the output's size, forces them opaque and writes
 * them as PNG. Each failing step fills `error`, and once the surface exists the paths meet at a
 * single SDL_FreeSurface.
 */
#include "platform/desktop/Screenshot.hpp"

#include "platform/desktop/ImageLibrary.hpp"

namespace lh::desktop {

bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(&renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = std::string("no picture to save: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(&renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (!ok) error = std::string("cannot read the picture: ") + SDL_GetError();
    if (ok) {
        // The picture is opaque; a stray alpha from the target must not make the PNG see-through.
        for (int y = 0; y < h; ++y) {
            // Rows are found through `pitch`, counted in bytes, because a surface's rows may be
            // padded beyond w * 4.
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
        std::string why;
        const ImageLibrary* image = ImageLibrary::Get(why);
        // A missing image library counts as a failed save; its reason is in `why`, not in
        // SDL_GetError.
        ok = image && image->SavePNG(shot, file.string().c_str()) == 0;
        if (!ok)
            error = "cannot write \"" + file.string() + "\": " + (image ? SDL_GetError() : why);
    }
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace lh::desktop
