#pragma once
// Internal to lh_desktop. Fonts by size and the textures of the texts drawn with them.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace lh::desktop {

/// Where a wrapped text's lines line up.
enum class TextJustify { Left, Center, Right };

/// TrueType fonts and text textures, each in its colour (a tinted blit is slower than a plain
/// one, and texts seldom change colour). Main thread only; needs TTF_Init.
class FontCache {
public:
    /// Frames after which a text texture nobody drew is freed.
    static constexpr int kEvictFrames = 120;
    /// Where the default font is looked for when none is given (fonts-dejavu-core).
    static constexpr const char* kDefaultFont =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// Folder searched for a font named by family ("DejaVuSans").
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

    /// A rendered text.
    struct TextTexture {
        SDL_Texture* texture = nullptr;  ///< glyphs in their colour; null when nothing to draw
        int width = 0, height = 0;       ///< pixels
    };

    /// Uses `defaultFont` (empty: kDefaultFont) for texts that name no font of their own.
    FontCache(SDL_Renderer& renderer, std::filesystem::path defaultFont);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// False when the default font cannot be opened (texts are then not drawn; said once).
    bool HasDefaultFont();
    /// `text` at `pixelSize` (the line height asked for), wrapped at `wrapWidth` pixels (0: no
    /// wrapping), in the font named `font` (empty: the default; a family name from kFontFolder
    /// or a file path; an unknown one falls back to the default with one warning).
    const TextTexture& Get(const std::string& text, int pixelSize, int wrapWidth,
                           TextJustify justify, const std::string& font = {},
                           SDL_Color colour = {255, 255, 255, 255});
    /// Call once per frame: frees text textures not drawn for kEvictFrames frames.
    void BeginFrame();

private:
    struct Entry {
        TextTexture text;
        std::uint64_t lastUsed = 0;
    };
    TTF_Font* Font(const std::string& name, int pixelSize);
    std::filesystem::path Resolve(const std::string& name);

    SDL_Renderer& m_renderer;
    std::filesystem::path m_defaultFont;
    bool m_reportedDefault = false;
    std::map<std::string, std::filesystem::path> m_resolved;   // font name -> file ("" failed)
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;  // (file, size)
    std::map<std::tuple<std::string, std::string, int, int, int, Uint32>, Entry> m_texts;
    std::uint64_t m_frame = 1;
    TextTexture m_none;
};

}  // namespace lh::desktop
