#pragma once
// Internal to lh_desktop. A button of an overlay and the look shared by every overlay: panels,
// buttons and the unit their sizes are given in.

#include <filesystem>
#include <string>

#include "platform/core/Math.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh::desktop {

class Renderer2D;

/// How an overlay button looks.
enum class OverlayButtonStyle {
    Primary,    ///< green, the suggested choice
    Secondary,  ///< blue
    Quiet,      ///< grey, the choice we do not push
    Close,      ///< a round button with a cross
    Row,        ///< a list row (plain, highlighted while held)
};

/// One clickable area of an overlay.
struct OverlayButton {
    /// A button named `id_` showing `label_` in `style_`.
    OverlayButton(std::string id_, std::string label_, OverlayButtonStyle style_)
        : id(std::move(id_)), label(std::move(label_)), style(style_) {}

    /// What the overlay calls it when it is pressed.
    std::string id;
    /// The text on it (none on a Close button).
    std::string label;
    /// How it looks.
    OverlayButtonStyle style = OverlayButtonStyle::Primary;
    /// Where it is, in screen pixels (bottom-left origin); set by the overlay's layout.
    Rect rect;
    /// Hidden buttons are neither drawn nor pressed.
    bool visible = true;
    /// A pointer went down on it and has not come up yet.
    bool held = false;
};

/// Pixels per layout unit on a screen of `screen` pixels: overlays are laid out for a screen
/// 720 units high.
float OverlayUnit(Vector2 screen);
/// The `art` folder's image of a UI sprite ("ui/panel.svg").
std::filesystem::path ArtPath(const std::filesystem::path& art, const char* relative);
/// Draws a light (or dark) 9-slice panel.
void DrawOverlayPanel(Renderer2D& renderer, const std::filesystem::path& art, const Rect& rect,
                      float unit, bool dark);
/// Draws a visible button in its style.
void DrawOverlayButton(Renderer2D& renderer, const std::filesystem::path& art,
                       const OverlayButton& button, float unit);

}  // namespace lh::desktop
