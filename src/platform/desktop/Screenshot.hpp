#pragma once
// Internal to lh_desktop. Saves what a renderer has drawn as a PNG file.

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>

namespace lh::desktop {

/// Reads the renderer's current picture and writes it to `file` as PNG; false with `error` when
/// either step fails.
bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error);

}  // namespace lh::desktop
