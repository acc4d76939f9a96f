/*
 * Shows queued messages one at a time as a fading pill. Update advances the clock m_shown for the
 * front toast and drops it when its time is up; Draw only reads that clock, so without Update
 * calls the queue stands still.
 */
#include "platform/desktop/ToastOverlay.hpp"

#include <algorithm>

#include "platform/desktop/OverlayButton.hpp"
#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
constexpr float kCorner = 18;  // image pixels of the toast pill's 9-slice corner
}

void ToastOverlay::Add(std::string text, bool isLong) {
    m_toasts.push_back({std::move(text), isLong});
}

void ToastOverlay::Update(double seconds) {
    if (m_toasts.empty()) return;
    m_shown += std::max(0.0, seconds);
    double length = m_toasts.front().isLong ? kLongSeconds : kShortSeconds;
    if (m_shown >= length) {
        m_toasts.pop_front();
        // Surplus time is dropped, so one call retires at most one toast and the next gets its
        // full stay.
        m_shown = 0;
    }
}

void ToastOverlay::Draw(Renderer2D& renderer, Vector2 screen,
                        const std::filesystem::path& art) const {
    if (m_toasts.empty()) return;
    const Toast& t = m_toasts.front();
    double length = t.isLong ? kLongSeconds : kShortSeconds;
    // The nearer end of the stay sets the fade: a 2 second toast has alpha 0.5 at both 0.1 and 1.9
    // seconds.
    float alpha = static_cast<float>(
        std::clamp(std::min(m_shown, length - m_shown) / kFadeSeconds, 0.0, 1.0));
    float u = OverlayUnit(screen);
    int pixels = static_cast<int>(22 * u);
    float maxWidth = std::min(screen.x - 60 * u, 900 * u);
    Vector2 size = renderer.MeasureText(t.text, pixels);
    float width = std::min(maxWidth, size.x + 56 * u);
    // Text too wide for the cap gets height for two lines, however long it is.
    float lines = size.x + 56 * u > maxWidth ? 2 : 1;
    float height = 30 * u * lines + 26 * u;
    Rect r{(screen.x - width) / 2, screen.y * 0.2f, width, height};
    SpriteBorder border{kCorner, kCorner, kCorner, kCorner};
    renderer.DrawNineSlice(ArtPath(art, "ui/toast.svg"), r, border, u, {1, 1, 1, 0.92f * alpha});
    renderer.DrawText(t.text, pixels, {1, 1, 1, alpha},
                      {r.x + 24 * u, r.y, r.width - 48 * u, r.height}, TextAnchor::MiddleCenter);
}

}  // namespace lh::desktop
