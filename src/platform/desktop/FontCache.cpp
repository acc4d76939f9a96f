/*
 * Turns a string with its size, wrap width, alignment, font name and colour into a texture, and
 * keeps that texture while it is still being asked for. Get looks the text up first; on a miss it
 * finds and opens the font, renders a surface and uploads it. Fonts stay open until the cache is
 * destroyed, while textures age by the frame counter that BeginFrame advances.
 */
#include "platform/desktop/FontCache.hpp"

#include <algorithm>

#include "platform/core/Log.hpp"

namespace lh::desktop {

namespace {
// Font sizes are clamped to this range of pixels: smaller is unreadable, larger a waste.
constexpr int kMinPixelSize = 4, kMaxPixelSize = 512;
}  // namespace

FontCache::FontCache(SDL_Renderer& renderer, std::filesystem::path defaultFont)
    : m_renderer(renderer),
      m_defaultFont(defaultFont.empty() ? std::filesystem::path(kDefaultFont)
                                        : std::move(defaultFont)) {}

// Must run while the renderer and SDL_ttf are still up, since the textures and fonts belong to
// them.
FontCache::~FontCache() {
    for (auto& [key, entry] : m_texts) SDL_DestroyTexture(entry.text.texture);
    for (auto& [key, font] : m_fonts) TTF_CloseFont(font);
}

std::filesystem::path FontCache::Resolve(const std::string& name) {
    auto it = m_resolved.find(name);
    if (it != m_resolved.end()) return it->second;
    std::error_code ec;
    std::filesystem::path found;
    // The order matters: "DejaVuSans" is tried as a path of its own, then as DejaVuSans.ttf in the
    // font folder, then there without the extension. Passing `ec` makes an unreadable path a plain
    // miss instead of an exception.
    for (std::filesystem::path candidate :
         {std::filesystem::path(name), std::filesystem::path(kFontFolder) / (name + ".ttf"),
          std::filesystem::path(kFontFolder) / name})
        if (std::filesystem::is_regular_file(candidate, ec)) {
            found = candidate;
            break;
        }
    if (found.empty())
        Log::Warning("desktop: no font \"" + name + "\"; texts naming it use " +
                     m_defaultFont.string());
    // A miss is stored too, as an empty path, so the search and its warning happen once per name.
    m_resolved[name] = found;
    return found;
}

TTF_Font* FontCache::Font(const std::string& name, int pixelSize) {
    std::filesystem::path file = name.empty() ? m_defaultFont : Resolve(name);
    if (file.empty()) file = m_defaultFont;
    auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    // A failing default font is not cached: later calls try to open it again, but the error is
    // logged once.
    if (!font && file == m_defaultFont) {
        if (!m_reportedDefault)
            Log::Error("desktop: cannot open the font " + m_defaultFont.string() + " (" +
                       TTF_GetError() +
                       "); texts are not drawn. Install fonts-dejavu-core or "
                       "pass --font PATH");
        m_reportedDefault = true;
        return nullptr;
    }
    if (!font) {
        Log::Warning("desktop: cannot open the font " + file.string() + ": " + TTF_GetError());
        // Marks the name as failed, so later texts naming it go straight to the default. The
        // recursion ends after one step, because an empty name selects the default file.
        m_resolved[name] = std::filesystem::path();
        return Font({}, pixelSize);
    }
    m_fonts[key] = font;
    return font;
}

bool FontCache::HasDefaultFont() { return Font({}, 16) != nullptr; }

const FontCache::TextTexture& FontCache::Get(const std::string& text, int pixelSize, int wrapWidth,
                                             TextJustify justify, const std::string& font,
                                             SDL_Color colour) {
    if (text.empty()) return m_none;
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    wrapWidth = std::max(0, wrapWidth);
    Uint32 packed = static_cast<Uint32>(colour.r) << 24 | static_cast<Uint32>(colour.g) << 16 |
                    static_cast<Uint32>(colour.b) << 8 | colour.a;
    // Alpha is part of the key, so a fading text takes a new texture for each alpha step until the
    // old ones are evicted.
    auto key = std::make_tuple(font, text, pixelSize, wrapWidth, static_cast<int>(justify), packed);
    if (auto it = m_texts.find(key); it != m_texts.end()) {
        it->second.lastUsed = m_frame;
        return it->second.text;
    }
    // The entry exists before anything can fail, so a text that cannot be rendered is remembered
    // with a null texture and not tried again while it is still asked for.
    Entry& entry = m_texts[key];
    entry.lastUsed = m_frame;
    TTF_Font* f = Font(font, pixelSize);
    if (!f) return entry.text;
    const SDL_Color opaque{colour.r, colour.g, colour.b, 255};
    SDL_Surface* surface = nullptr;
    bool multiLine = text.find('\n') != std::string::npos;
    // The plain call ignores line breaks, so a text with '\n' takes the wrapped one even at width
    // 0, where only the breaks split it.
    if (wrapWidth > 0 || multiLine) {
        // Alignment is a state of the font, which other texts share, so it is set before each
        // wrapped rendering.
        TTF_SetFontWrappedAlign(f, justify == TextJustify::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : justify == TextJustify::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                   : TTF_WRAPPED_ALIGN_LEFT);
        surface =
            TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), opaque, static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), opaque);
    }
    // A see-through colour goes into the glyphs' alpha, so the blit is a plain blend.
    if (surface && colour.a < 255 && surface->format->BytesPerPixel == 4 &&
        !SDL_MUSTLOCK(surface)) {
        const Uint32 amask = surface->format->Amask;
        const Uint8 ashift = surface->format->Ashift;
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                  y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                // Scales the glyph's own coverage: a pixel alpha of 200 under a colour alpha of
                // 128 becomes 200 * 128 / 255 = 100.
                Uint32 a = ((row[x] & amask) >> ashift) * colour.a / 255;
                row[x] = (row[x] & ~amask) | (a << ashift);
            }
        }
    }
    if (!surface) {
        Log::Warning("desktop: cannot draw the text \"" + text + "\": " + TTF_GetError());
        return entry.text;
    }
    entry.text.texture = SDL_CreateTextureFromSurface(&m_renderer, surface);
    entry.text.width = surface->w;
    entry.text.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.text.texture) {
        SDL_SetTextureBlendMode(entry.text.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.text.texture, SDL_ScaleModeLinear);
    }
    return entry.text;
}

void FontCache::BeginFrame() {
    ++m_frame;
    std::erase_if(m_texts, [&](auto& item) {
        // A text last used in frame 10 survives through frame 130 and is freed when frame 131
        // begins. References returned by Get must not be kept across this call.
        if (item.second.lastUsed + kEvictFrames >= m_frame) return false;
        SDL_DestroyTexture(item.second.text.texture);
        return true;
    });
}

}  // namespace lh::desktop
