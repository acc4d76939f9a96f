/*
 * Shows a modal list of networks with a Done button and remembers which row was pressed last. The
 * constructor makes the buttons, Layout gives them their rects for the current screen size, and
 * Draw paints from those rects, so Layout has to run before Draw. Press only records a choice or
 * marks the overlay finished.
 */
#include "platform/desktop/WifiPickerOverlay.hpp"

#include <algorithm>

#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kTitle{0.16f, 0.15f, 0.22f, 1};
constexpr Color kNote{0.35f, 0.34f, 0.42f, 1};
constexpr Color kConnected{0.2f, 0.6f, 0.25f, 1};
constexpr float kRowHeight = 64;  // layout units
}  // namespace

WifiPickerOverlay::WifiPickerOverlay()
    : m_networks{"Home network", "Coffee corner guest", "Library free Wi-Fi"} {
    // Rows go in first and in the order of m_networks, because Layout pairs the two lists by
    // index.
    for (std::size_t i = 0; i < m_networks.size(); ++i)
        m_buttons.push_back({"net" + std::to_string(i), m_networks[i], OverlayButtonStyle::Row});
    m_buttons.push_back({"done", "Done", OverlayButtonStyle::Primary});
}

// Centred, at most 560 x 500 layout units, with at least 20 units free on each side of a smaller
// screen.
Rect WifiPickerOverlay::Panel(Vector2 screen) const {
    float u = OverlayUnit(screen);
    float w = std::min(screen.x - 40 * u, 560 * u), h = std::min(screen.y - 40 * u, 500 * u);
    return {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
}

void WifiPickerOverlay::Layout(Vector2 screen) {
    float u = OverlayUnit(screen);
    Rect p = Panel(screen);
    // Rows stack downwards from here, 72 units apart; y is a row's lower edge, so the first sits
    // 192 units below the panel's top.
    float top = p.y + p.height - 120 * u;
    for (std::size_t i = 0; i < m_networks.size(); ++i)
        m_buttons[i].rect = {p.x + 36 * u, top - (i + 1) * (kRowHeight + 8) * u, p.width - 72 * u,
                             kRowHeight * u};
    Button("done").rect = {p.x + p.width / 2 - 120 * u, p.y + 34 * u, 240 * u, 76 * u};
}

void WifiPickerOverlay::Draw(Renderer2D& renderer, Vector2 screen,
                             const std::filesystem::path& art) const {
    float u = OverlayUnit(screen);
    renderer.FillRect({0, 0, screen.x, screen.y}, kDim);
    Rect p = Panel(screen);
    DrawOverlayPanel(renderer, art, p, u, false);
    renderer.DrawText("Wi-Fi", static_cast<int>(36 * u), kTitle,
                      {p.x + 40 * u, p.y + p.height - 100 * u, p.width - 80 * u, 60 * u},
                      TextAnchor::MiddleLeft);
    renderer.DrawText("Desktop stand-in: nothing is changed", static_cast<int>(16 * u), kNote,
                      {p.x + 40 * u, p.y + p.height - 124 * u, p.width - 80 * u, 26 * u},
                      TextAnchor::MiddleLeft);
    for (const OverlayButton& b : m_buttons) {
        DrawOverlayButton(renderer, art, b, u);
        // The match is by label, since Press stores the label and not the id.
        if (b.style == OverlayButtonStyle::Row && b.label == m_chosen)
            renderer.DrawText("Connected", static_cast<int>(18 * u), kConnected,
                              {b.rect.x, b.rect.y, b.rect.width - 18 * u, b.rect.height},
                              TextAnchor::MiddleRight, false);
    }
}

void WifiPickerOverlay::Press(const std::string& id) {
    // Picking a network leaves the overlay open; only this id finishes it here.
    if (id == "done") {
        m_finished = true;
        return;
    }
    for (const OverlayButton& b : m_buttons)
        if (b.id == id) m_chosen = b.label;
}

}  // namespace lh::desktop
