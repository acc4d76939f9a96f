#pragma once
// Internal to lh_desktop. The picture the desktop shows for the game's window (title bar, task
// bar, window switcher), drawn from the game's own art.

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lh::desktop {

/// An icon image in memory, ready for SDL_SetWindowIcon. Main thread only.
class WindowIcon {
public:
    struct FreeSurface {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

    /// Draws `file` (SVG at its natural size, or PNG) as 32-bit RGBA pixels with alpha. Null with
    /// `error` naming the file when it cannot be read or holds no picture.
    static Surface Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace lh::desktop
