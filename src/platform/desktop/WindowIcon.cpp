#include "platform/desktop/WindowIcon.hpp"

#include "platform/desktop/ImageLibrary.hpp"

namespace lh::desktop {

WindowIcon::Surface WindowIcon::Load(const std::filesystem::path& file, std::string& error) {
    const std::string name = "window icon \"" + file.string() + "\"";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = name + ": no such file";
        return nullptr;
    }
    std::string why;
    const ImageLibrary* image = ImageLibrary::Get(why);
    if (!image) {
        error = name + ": " + why;
        return nullptr;
    }
    // IMG_Load picks the reader by the file's contents, so an SVG draws at its own size.
    Surface loaded(image->Load_File(file.string().c_str()));
    if (!loaded) {
        error = name + ": " + SDL_GetError();
        return nullptr;
    }
    if (loaded->w <= 0 || loaded->h <= 0) {
        error = name + ": holds no picture";
        return nullptr;
    }
    // One known layout with alpha: window managers take the icon's pixels as they are.
    Surface icon(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!icon) error = name + ": " + SDL_GetError();
    return icon;
}

}  // namespace lh::desktop
