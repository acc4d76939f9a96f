#pragma once
// Internal to lh_desktop. Draws the inspector board (InspectorPanel) over everything else: a
// dark sheet with the board's title, its rows in columns of a fixed-width font, a close button
// and two page buttons. It fits as many rows as the screen holds and tells the board, which
// scrolls within them.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/OverlayButton.hpp"

namespace lh {
class InspectorPanel;
}

namespace lh::desktop {

class Renderer2D;

/// The board's view on one window. Main thread only.
class InspectorOverlay {
public:
    /// Font of the rows: fixed width, so that columns of characters line up.
    static constexpr const char* kFont = "DejaVuSansMono";

    /// Draws `panel`, which must outlive the view.
    explicit InspectorOverlay(InspectorPanel& panel);

    /// Places the sheet and its buttons for a screen of `screen` pixels and tells the board how
    /// many rows fit.
    void Layout(Vector2 screen);
    /// A pointer went down: true when it is on the open sheet (the game must not see it).
    bool PointerDown(Vector2 point);
    /// A pointer came up: presses the held button under it; true when the press was the sheet's.
    bool PointerUp(Vector2 point);
    /// Draws the open sheet.
    void Draw(Renderer2D& renderer, const std::filesystem::path& art) const;

    /// The sheet, in screen pixels, as last laid out.
    const Rect& sheet() const { return m_sheet; }
    /// The buttons ("close", "up", "down") as last laid out.
    const std::vector<OverlayButton>& buttons() const { return m_buttons; }

private:
    void Press(const std::string& id);

    InspectorPanel& m_panel;
    std::vector<OverlayButton> m_buttons;
    Rect m_sheet;
    Rect m_rowsArea;
    float m_unit = 1;
    bool m_pressed = false;  // the pointer that went down was on the sheet
};

}  // namespace lh::desktop
