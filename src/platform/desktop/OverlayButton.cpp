/*
 * Draws the panels and buttons that overlays share and supplies the unit that scales them to the
 * screen. OverlayUnit gives the unit that the draw functions take; they pick an image by style and
 * size corners and text with it. Nothing here keeps state: place, visibility and held mark all
 * come from the OverlayButton.
 */
#include "platform/desktop/OverlayButton.hpp"

#include <algorithm>

#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
constexpr float kReferenceHeight = 720;       // layout units of a screen's height
constexpr float kPanelCorner = 40;            // image pixels of the panel and button corners
constexpr float kButtonFace = 78.0f / 92.0f;  // share of a button image above its darker lip
constexpr Color kLabel{1, 1, 1, 1};
constexpr Color kDarkText{0.16f, 0.15f, 0.22f, 1};
}  // namespace

// A height of 1080 pixels gives 1.5. Below 180 pixels the unit stops shrinking at 0.25, so even a
// zero height gives a positive unit.
float OverlayUnit(Vector2 screen) { return std::max(0.25f, screen.y / kReferenceHeight); }

std::filesystem::path ArtPath(const std::filesystem::path& art, const char* relative) {
    return art / relative;
}

void DrawOverlayPanel(Renderer2D& renderer, const std::filesystem::path& art, const Rect& rect,
                      float unit, bool dark) {
    const char* image = dark ? "ui/panel_dark.svg" : "ui/panel.svg";
    SpriteBorder border{kPanelCorner, kPanelCorner, kPanelCorner, kPanelCorner};
    renderer.DrawNineSlice(ArtPath(art, image), rect, border, unit * 0.6f, {1, 1, 1, 1});
}

void DrawOverlayButton(Renderer2D& renderer, const std::filesystem::path& art,
                       const OverlayButton& button, float unit) {
    if (!button.visible) return;
    Rect r = button.rect;
    float shade = button.held ? 0.8f : 1.0f;
    Color tint{shade, shade, shade, 1};
    SpriteBorder border{kPanelCorner, kPanelCorner, kPanelCorner, kPanelCorner};
    switch (button.style) {
        case OverlayButtonStyle::Close: {
            renderer.DrawImage(ArtPath(art, "ui/button_round_danger.svg"), r, tint);
            // For a button 100 pixels square the inset is 22 and the cross 56 wide; the factor 1.1
            // lifts it about 2 pixels above the centre.
            float inset = r.width * 0.22f;
            renderer.DrawImage(
                ArtPath(art, "ui/icon_close.svg"),
                {r.x + inset, r.y + inset * 1.1f, r.width - 2 * inset, r.height - 2 * inset},
                {1, 1, 1, 1});
            return;
        }
        case OverlayButtonStyle::Row:
            renderer.FillRect(r, button.held ? Color{0.85f, 0.9f, 1, 1} : Color{1, 1, 1, 0.55f});
            renderer.DrawText(button.label, static_cast<int>(22 * unit), kDarkText,
                              {r.x + 18 * unit, r.y, r.width - 36 * unit, r.height},
                              TextAnchor::MiddleLeft, false);
            return;
        case OverlayButtonStyle::Primary:
        case OverlayButtonStyle::Secondary:
        case OverlayButtonStyle::Quiet: {
            // Quiet uses the disabled picture yet still takes presses, as ModalOverlay checks only
            // visible and the rect.
            const char* image =
                button.style == OverlayButtonStyle::Primary     ? "ui/button_primary.svg"
                : button.style == OverlayButtonStyle::Secondary ? "ui/button_secondary.svg"
                                                                : "ui/button_disabled.svg";
            renderer.DrawNineSlice(ArtPath(art, image), r, border, unit * 0.5f, tint);
            // The label sits on the face, above the lip.
            float lip = r.height * (1 - kButtonFace);
            // At unit 1 a button 92 high has a lip of 14 and a label of size 26; one 60 high gets
            // 21, as 0.36 of its height is then the smaller.
            renderer.DrawText(button.label, static_cast<int>(std::min(26 * unit, r.height * 0.36f)),
                              kLabel, {r.x, r.y + lip, r.width, r.height - lip},
                              TextAnchor::MiddleCenter, false);
            return;
        }
    }
}

}  // namespace lh::desktop
