#pragma once
// Internal to lh_desktop. The drawing primitives of the back-end on one SDL renderer: images,
// 9-slice panels, filled parts, texts and plain shapes, in the engine's screen coordinates
// (pixels, origin bottom-left, y up); the flip to SDL's top-left origin happens here only.

#include <SDL2/SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/TextureCache.hpp"
#include "platform/desktop/TurnedBlit.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace lh::desktop {

/// Draws on one SDL renderer. Main thread only.
class Renderer2D {
public:
    /// Draws through `renderer`, with its art from `textures` and its texts from `fonts`.
    Renderer2D(SDL_Renderer& renderer, TextureCache& textures, FontCache& fonts);
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    /// The SDL renderer drawn with.
    SDL_Renderer& sdl() { return m_renderer; }
    /// Where the art comes from.
    TextureCache& textures() { return m_textures; }
    /// Where the texts come from.
    FontCache& fonts() { return m_fonts; }

    /// Starts a frame: reads the output size and lets the caches upload and evict.
    void BeginFrame();
    /// Output size in pixels, as of BeginFrame.
    Vector2 OutputSize() const {
        return {static_cast<float>(m_width), static_cast<float>(m_height)};
    }

    /// Fills the whole output.
    void Clear(Color color);
    /// Fills a rect (blended by the colour's alpha).
    void FillRect(const Rect& rect, Color color);
    /// A frame of `thickness` pixels inside the rect.
    void OutlineRect(const Rect& rect, Color color, float thickness);
    /// Draws only inside `clip` until cleared (nullopt).
    void SetClip(const std::optional<Rect>& clip);

    /// The image stretched over the rect, tinted.
    void DrawImage(const std::filesystem::path& image, const Rect& rect, Color tint);
    /// The part of the image given by `part` (fractions of its size, origin bottom-left) drawn
    /// over the same part of `rect`: what a horizontally or vertically filled image shows.
    void DrawImagePart(const std::filesystem::path& image, const Rect& rect, const Rect& part,
                       Color tint);
    /// The image as a 9-slice panel: corners of `border` image pixels times `borderScale` keep
    /// their size, edges stretch along their length, the middle both ways.
    void DrawNineSlice(const std::filesystem::path& image, const Rect& rect,
                       const SpriteBorder& border, float borderScale, Color tint);
    /// The part of the image (or of a plain rect of the tint, for an empty path) that a radial
    /// fill of `amount` shows, for the fill methods Radial90, Radial180 and Radial360.
    void DrawRadial(const std::filesystem::path& image, const Rect& rect, Color tint,
                    Image::FillMethod method, float amount, int origin, bool clockwise);
    /// A text of line height `pixelSize` placed in the rect by `anchor`; with `wrap` it wraps at
    /// the rect's width. `scale` enlarges the drawn glyphs (a text whose object is scaled, as
    /// when it pulses) without rendering the font anew.
    void DrawText(const std::string& text, int pixelSize, Color color, const Rect& rect,
                  TextAnchor anchor, bool wrap = true, const std::string& font = {},
                  float scale = 1);
    /// Width and height in pixels of the text as DrawText would draw it without wrapping.
    Vector2 MeasureText(const std::string& text, int pixelSize, const std::string& font = {});
    /// A filled disc of the colour, `diameter` pixels across, centred on `centre`.
    void DrawDisc(Vector2 centre, float diameter, Color color);
    /// A texture in SDL's own coordinates (top-left origin), turned `degrees` clockwise about
    /// `pivot` (relative to the rect), flipped, tinted by `tint` (white when the view has its
    /// tint baked in). Rects of whole pixels whose size equals the view's are copied 1:1.
    void DrawView(const TextureCache::View& view, const SDL_FRect& rect, double degrees,
                  SDL_FPoint pivot, SDL_RendererFlip flip, Color tint);

    /// True when opaque 1:1 draws are copied into the window's surface by the C library rather
    /// than by SDL (SDL's software renderer drawing into a window); same pixels either way.
    bool copiesBytes() const { return m_softwareWindow; }

    /// SDL rect of whole pixels for an engine rect: edges rounded, so rects that share an edge
    /// share it on the screen too.
    SDL_Rect ToSdl(const Rect& rect) const;

private:
    /// SDL_RenderCopy of a whole texture 1:1 at `dst`.
    void Copy(SDL_Texture* texture, const SDL_Rect& dst);
    /// Copies an opaque, untinted texture of the window's format straight into the window's
    /// surface; false (nothing done) when the draw is not such a copy.
    bool CopyBytes(SDL_Texture* texture, const SDL_Rect& dst);
    /// Colour and alpha mods; blends an opaque raster while the tint is translucent.
    void Tint(SDL_Texture* texture, Color tint);
    void BlendIfTranslucent(SDL_Texture* texture, bool translucent);
    SDL_Texture* Disc();

    SDL_Renderer& m_renderer;
    TextureCache& m_textures;
    FontCache& m_fonts;
    int m_width = 1, m_height = 1;
    TurnedBlit m_turned;
    SDL_Texture* m_disc = nullptr;
    bool m_softwareWindow = false;       // SDL's software renderer, drawing into a window's surface
    std::vector<SDL_Vertex> m_vertices;  // scratch of DrawRadial
};

/// A colour channel 0..1 as a byte, clamped.
Uint8 ToByte(float channel);

}  // namespace lh::desktop
