/*
 * A modal panel with three buttons, whose presses, like the back, confirm and abandon actions, all
 * end in one function that reports a single answer. Layout must run before drawing and again when
 * the screen size changes, because the buttons are drawn from the rectangles it stores, while the
 * panel is computed afresh each time.
 */
#include "platform/desktop/ConsentFormOverlay.hpp"

#include <algorithm>

#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
using sdk::sim::ConsentFormAnswer;
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kTitle{0.16f, 0.15f, 0.22f, 1};
constexpr Color kBody{0.3f, 0.29f, 0.36f, 1};
constexpr const char* kBodyText =
    "We and our partners store and read information on your device, such as an advertising "
    "identifier, to show you ads that suit your interests and to measure how they perform. "
    "You can change your choice at any time in the settings.";
}  // namespace

ConsentFormOverlay::ConsentFormOverlay(std::function<void(ConsentFormAnswer)> answered)
    : m_answered(std::move(answered)) {
    // These ids are the link to Layout and Press, which look the buttons up by the same strings.
    m_buttons.push_back({"consent", "Consent", OverlayButtonStyle::Primary});
    m_buttons.push_back({"refuse", "Do not consent", OverlayButtonStyle::Secondary});
    m_buttons.push_back({"close", "", OverlayButtonStyle::Close});
}

Rect ConsentFormOverlay::Panel(Vector2 screen) const {
    float u = OverlayUnit(screen);
    // Leaves at least 20 units free on each side of a small screen.
    float w = std::min(screen.x - 40 * u, 760 * u), h = std::min(screen.y - 40 * u, 480 * u);
    return {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
}

void ConsentFormOverlay::Layout(Vector2 screen) {
    float u = OverlayUnit(screen);
    Rect p = Panel(screen);
    // Three gaps of 40 units: left, middle and right. A 760-unit panel gives buttons 320 wide, at
    // 40 and 400 units from its left edge.
    float bw = (p.width - 3 * 40 * u) / 2, bh = 76 * u;
    Button("consent").rect = {p.x + 40 * u, p.y + 36 * u, bw, bh};
    Button("refuse").rect = {p.x + 80 * u + bw, p.y + 36 * u, bw, bh};
    Button("close").rect = {p.x + p.width - 74 * u, p.y + p.height - 74 * u, 52 * u, 52 * u};
}

void ConsentFormOverlay::Draw(Renderer2D& renderer, Vector2 screen,
                              const std::filesystem::path& art) const {
    float u = OverlayUnit(screen);
    renderer.FillRect({0, 0, screen.x, screen.y}, kDim);
    Rect p = Panel(screen);
    DrawOverlayPanel(renderer, art, p, u, false);
    renderer.DrawText("Ledgehop asks for your consent", static_cast<int>(34 * u), kTitle,
                      {p.x + 40 * u, p.y + p.height - 120 * u, p.width - 130 * u, 70 * u},
                      TextAnchor::MiddleLeft);
    // The text box starts 28 units above the answer buttons and ends 10 below the title's box.
    renderer.DrawText(kBodyText, static_cast<int>(22 * u), kBody,
                      {p.x + 40 * u, p.y + 140 * u, p.width - 80 * u, p.height - 270 * u},
                      TextAnchor::UpperLeft);
    for (const OverlayButton& b : m_buttons) DrawOverlayButton(renderer, art, b, u);
}

void ConsentFormOverlay::Press(const std::string& id) {
    if (id == "consent") Answer(ConsentFormAnswer::Consent);
    if (id == "refuse") Answer(ConsentFormAnswer::DoNotConsent);
    if (id == "close") Answer(ConsentFormAnswer::Close);
}

void ConsentFormOverlay::Back() { Answer(ConsentFormAnswer::Close); }
void ConsentFormOverlay::Confirm() { Answer(ConsentFormAnswer::Consent); }
void ConsentFormOverlay::Abandon() { Answer(ConsentFormAnswer::Close); }

void ConsentFormOverlay::Answer(ConsentFormAnswer answer) {
    // The first answer wins. The flag is set before the callback runs, so a call that comes back
    // here from inside it, such as Abandon, cannot answer twice.
    if (m_finished) return;
    m_finished = true;
    if (m_answered) m_answered(answer);
}

}  // namespace lh::desktop
