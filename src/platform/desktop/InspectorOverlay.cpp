/*
 * Lays out and draws a panel's rows as a scrolling sheet, and turns pointer presses on it into
 * paging or closing. Layout must run before drawing or hit testing, since both use the rectangles
 * and unit it stores. It also tells the panel how many rows fit, and Draw reads that count back
 * with the first row to choose what to show. The scroll position and the open state stay in the
 * panel; the view keeps only its geometry and the press in progress.
 */
#include "platform/desktop/InspectorOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/desktop/Renderer2D.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh::desktop {

namespace {

using Tone = InspectorPanel::Tone;

// Layout units (a screen is 720 high).
constexpr float kMargin = 14;
constexpr float kPadding = 14;
constexpr float kTitleBar = 46;
constexpr float kFooter = 26;
constexpr float kRowHeight = 19;
constexpr float kRowText = 14.5f;
constexpr float kTitleText = 20;
constexpr float kButton = 36;

constexpr Color kSheet{0.06f, 0.07f, 0.10f, 0.97f};
constexpr Color kTitleBarColour{0.12f, 0.15f, 0.22f, 1};
constexpr Color kStripe{1, 1, 1, 0.035f};
constexpr Color kScrollTrack{1, 1, 1, 0.08f};
constexpr Color kScrollThumb{1, 1, 1, 0.35f};

// Plain, like a value outside the enum, falls through to the near-white at the end.
Color ToneColour(Tone tone) {
    switch (tone) {
        case Tone::Heading: return {1.0f, 0.80f, 0.35f, 1};
        case Tone::Header: return {0.55f, 0.78f, 1.0f, 1};
        case Tone::Good: return {0.45f, 0.90f, 0.50f, 1};
        case Tone::Warn: return {1.0f, 0.72f, 0.30f, 1};
        case Tone::Bad: return {1.0f, 0.42f, 0.40f, 1};
        case Tone::Dim: return {0.58f, 0.60f, 0.66f, 1};
        case Tone::Plain: break;
    }
    return {0.90f, 0.91f, 0.94f, 1};
}

}  // namespace

// Layout reaches these by index, so their order must stay up, down, close.
InspectorOverlay::InspectorOverlay(InspectorPanel& panel) : m_panel(panel) {
    m_buttons.push_back({"up", "Page up", OverlayButtonStyle::Secondary});
    m_buttons.push_back({"down", "Page down", OverlayButtonStyle::Secondary});
    m_buttons.push_back({"close", "", OverlayButtonStyle::Close});
}

// Y grows upwards, so the title bar is measured down from the sheet's top. On a 1280x720 screen
// with a unit of 1, the sheet is 1252x692 at (14, 14) and the rows get 692 - 78 = 614, which holds
// 32 rows of 19.
void InspectorOverlay::Layout(Vector2 screen) {
    const float u = m_unit = OverlayUnit(screen);
    m_sheet = {kMargin * u, kMargin * u, screen.x - 2 * kMargin * u, screen.y - 2 * kMargin * u};
    const float barY = m_sheet.y + m_sheet.height - kTitleBar * u;
    const float buttonY = barY + (kTitleBar - kButton) * u / 2;
    const float right = m_sheet.x + m_sheet.width - kPadding * u;
    m_buttons[2].rect = {right - kButton * u, buttonY, kButton * u, kButton * u};
    m_buttons[1].rect = {right - kButton * u - 150 * u, buttonY, 136 * u, kButton * u};
    m_buttons[0].rect = {right - kButton * u - 300 * u, buttonY, 136 * u, kButton * u};
    // The 10 units taken off the width leave room for the scroll bar at the right.
    m_rowsArea = {m_sheet.x + kPadding * u, m_sheet.y + kFooter * u,
                  m_sheet.width - 2 * kPadding * u - 10 * u,
                  m_sheet.height - (kTitleBar + kFooter + 6) * u};
    m_panel.SetVisibleRows(static_cast<int>(std::floor(m_rowsArea.height / (kRowHeight * u))));
    // Read after SetVisibleRows, so the page buttons show only when the rows overflow the new
    // height.
    const bool scrolls =
        m_panel.content().rows.size() > static_cast<std::size_t>(m_panel.visibleRows());
    m_buttons[0].visible = m_buttons[1].visible = scrolls;
}

// The whole sheet takes the press, including the gaps between buttons. Hidden buttons cannot
// become held.
bool InspectorOverlay::PointerDown(Vector2 point) {
    if (!m_panel.isOpen() || !m_sheet.Contains(point)) return false;
    m_pressed = true;
    for (OverlayButton& b : m_buttons) b.held = b.visible && b.rect.Contains(point);
    return true;
}

// A button fires only if the pointer went down and came up on it; sliding off cancels. The release
// is taken even when it lands off the sheet or the panel has closed meanwhile, because its press
// was taken.
bool InspectorOverlay::PointerUp(Vector2 point) {
    if (!m_pressed) return false;
    m_pressed = false;
    std::string pressed;
    for (OverlayButton& b : m_buttons) {
        if (b.held && b.rect.Contains(point)) pressed = b.id;
        b.held = false;
    }
    if (!pressed.empty()) Press(pressed);
    return true;
}

void InspectorOverlay::Press(const std::string& id) {
    if (id == "close") m_panel.Close();
    if (id == "up") m_panel.PageBy(-1);
    if (id == "down") m_panel.PageBy(1);
}

void InspectorOverlay::Draw(Renderer2D& renderer, const std::filesystem::path& art) const {
    if (!m_panel.isOpen()) return;
    const float u = m_unit;
    const InspectorPanel::Content& content = m_panel.content();
    renderer.FillRect(m_sheet, kSheet);
    const Rect bar{m_sheet.x, m_sheet.y + m_sheet.height - kTitleBar * u, m_sheet.width,
                   kTitleBar * u};
    renderer.FillRect(bar, kTitleBarColour);
    renderer.DrawText(content.title.empty() ? "Inspector" : content.title,
                      static_cast<int>(kTitleText * u), ToneColour(Tone::Plain),
                      {bar.x + kPadding * u, bar.y, bar.width * 0.6f, bar.height},
                      TextAnchor::MiddleLeft, false);
    for (const OverlayButton& b : m_buttons) DrawOverlayButton(renderer, art, b, u * 0.7f);

    const int textPixels = static_cast<int>(std::lround(kRowText * u));
    // Cell widths are counted in characters. Measuring ten digits and dividing spreads any
    // rounding in the measured width, so columns drift less.
    const float charWidth = renderer.MeasureText("0000000000", textPixels, kFont).x / 10;
    const float rowHeight = kRowHeight * u;
    const int first = m_panel.firstRow();
    const int count = static_cast<int>(content.rows.size());
    const int last = std::min(count, first + m_panel.visibleRows());
    float top = m_rowsArea.y + m_rowsArea.height;
    for (int i = first; i < last; ++i) {
        const InspectorPanel::Row& row = content.rows[static_cast<std::size_t>(i)];
        const Rect line{m_rowsArea.x, top - rowHeight, m_rowsArea.width, rowHeight};
        // Striping goes by the row's index in the content, so stripes travel with their rows when
        // scrolling.
        if (i % 2 == 1) renderer.FillRect(line, kStripe);
        float x = line.x + 4 * u;
        for (const InspectorPanel::Cell& cell : row.cells) {
            // A cell without a width takes the rest of the line, so a cell placed after it would
            // start at the right edge.
            const float width = cell.width > 0 ? cell.width * charWidth : line.x + line.width - x;
            if (!cell.text.empty() && width > 0) {
                // A Plain cell takes its row's tone, so it cannot force the plain colour within a
                // coloured row.
                const Tone tone = cell.tone == Tone::Plain ? row.tone : cell.tone;
                renderer.DrawText(cell.text, textPixels, ToneColour(tone),
                                  {x, line.y, width, line.height}, TextAnchor::MiddleLeft, false,
                                  kFont);
            }
            x += width;
        }
        top -= rowHeight;
    }

    // Where the rows shown sit among all of them.
    if (count > m_panel.visibleRows()) {
        const Rect track{m_rowsArea.x + m_rowsArea.width + 2 * u, m_rowsArea.y, 6 * u,
                         m_rowsArea.height};
        renderer.FillRect(track, kScrollTrack);
        // With 100 rows, 25 visible and the first at 50, share is 0.25 and offset 0.5. The thumb
        // then starts a quarter of the way up the track and covers a quarter of it. The count is
        // above zero here, as it exceeds the visible rows.
        const float share = static_cast<float>(m_panel.visibleRows()) / count;
        const float offset = static_cast<float>(first) / count;
        renderer.FillRect({track.x, track.y + track.height * (1 - offset - share), track.width,
                           track.height * share},
                          kScrollThumb);
    }
    // The first index is zero-based and gains 1, while last is already one past the end: first 50
    // with 25 visible reads "rows 51-75 of 100". An empty board reads "rows 0-0 of 0".
    const std::string hint = "rows " + std::to_string(count == 0 ? 0 : first + 1) + "-" +
                             std::to_string(last) + " of " + std::to_string(count) +
                             "     F9, Esc or gamepad B: close     arrows, D-pad, wheel: scroll"
                             "     Left/Right, shoulders: page";
    renderer.DrawText(
        hint, static_cast<int>(std::lround(13 * u)), ToneColour(Tone::Dim),
        {m_sheet.x + kPadding * u, m_sheet.y, m_sheet.width - 2 * kPadding * u, kFooter * u},
        TextAnchor::MiddleLeft, false);
}

}  // namespace lh::desktop
