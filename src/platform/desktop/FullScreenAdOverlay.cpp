/*
 * Runs a simulated ad on a clock and reports once whether it was watched to the end. Update
 * advances the elapsed time, and closable(), derived from it, decides which button Layout offers,
 * what Draw shows and what input may do. Press, Back, Confirm and Abandon all end in Close, which
 * alone calls the callback. Sizes are multiples of the overlay unit, and y grows upwards from the
 * bottom edge.
 */
#include "platform/desktop/FullScreenAdOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
using sdk::sim::SimFormat;
// Nearly opaque, so the game shows only faintly behind the ad.
constexpr Color kDim{0.04f, 0.04f, 0.09f, 0.93f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kSoftText{0.78f, 0.8f, 0.92f, 1};
constexpr Color kReward{0.45f, 0.92f, 0.4f, 1};
constexpr Color kBarBack{1, 1, 1, 0.15f};
constexpr Color kBar{1, 0.8f, 0.2f, 1};

const char* FormatTitle(SimFormat format) {
    switch (format) {
        case SimFormat::Rewarded: return "Rewarded video";
        case SimFormat::AppOpen: return "App-open ad";
        default: return "Interstitial ad";
    }
}
}  // namespace

FullScreenAdOverlay::FullScreenAdOverlay(sdk::sim::FullScreenAdRequest request,
                                         std::function<void(sdk::sim::FullScreenOutcome)> closed)
    : m_request(std::move(request)), m_closed(std::move(closed)) {
    // A negative duration becomes 0, which makes the ad closable from the start.
    m_request.showDuration = std::max(0.0, m_request.showDuration);
    bool appOpen = m_request.format == SimFormat::AppOpen;
    m_buttons.push_back({"close", appOpen ? "Continue to app" : "",
                         appOpen ? OverlayButtonStyle::Primary : OverlayButtonStyle::Close});
    // The skip button exists only for rewarded ads, so other code must check IsRewarded() before
    // asking for it.
    if (IsRewarded()) m_buttons.push_back({"skip", "Skip - no reward", OverlayButtonStyle::Quiet});
}

// Either the flag or the format is enough, so an interstitial that carries the flag also gets the
// skip button and the reward texts.
bool FullScreenAdOverlay::IsRewarded() const {
    return m_request.rewarded || m_request.format == SimFormat::Rewarded;
}

void FullScreenAdOverlay::Update(double seconds) {
    // The clock never runs backwards and stops once the ad is closed.
    if (!m_finished) m_elapsed += std::max(0.0, seconds);
}

void FullScreenAdOverlay::Layout(Vector2 screen) {
    float u = OverlayUnit(screen);
    float margin = 24 * u;
    OverlayButton& close = Button("close");
    close.visible = closable();
    if (m_request.format == SimFormat::AppOpen)
        close.rect = {screen.x / 2 - 170 * u, 40 * u, 340 * u, 76 * u};
    else
        close.rect = {screen.x - margin - 64 * u, screen.y - margin - 64 * u, 64 * u, 64 * u};
    if (IsRewarded()) {
        OverlayButton& skip = Button("skip");
        // Close and skip are never offered together: skip disappears at the moment the reward is
        // earned.
        skip.visible = !closable();
        skip.rect = {screen.x - margin - 250 * u, screen.y - margin - 60 * u, 250 * u, 60 * u};
    }
}

void FullScreenAdOverlay::Draw(Renderer2D& renderer, Vector2 screen,
                               const std::filesystem::path& art) const {
    float u = OverlayUnit(screen);
    renderer.FillRect({0, 0, screen.x, screen.y}, kDim);
    Rect card{screen.x * 0.17f, screen.y * 0.2f, screen.x * 0.66f, screen.y * 0.62f};
    DrawOverlayPanel(renderer, art, card, u, true);
    float iconSize = 120 * u;
    const char* icon = IsRewarded() ? "ui/icon_ad.svg" : "ui/icon_star.svg";
    renderer.DrawImage(ArtPath(art, icon),
                       {card.center().x - iconSize / 2, card.y + card.height - iconSize - 40 * u,
                        iconSize, iconSize},
                       {1, 1, 1, 1});
    // Top of the text block: 40 units of space, the icon and 20 more units below the card's upper
    // edge. The three rows hang from here at falling offsets.
    float line = card.y + card.height - iconSize - 60 * u;
    renderer.DrawText("Test Ad", static_cast<int>(54 * u), kText,
                      {card.x, line - 64 * u, card.width, 64 * u}, TextAnchor::MiddleCenter);
    std::string who = std::string(FormatTitle(m_request.format)) + " from " +
                      std::string(sdk::sim::SimNetworkName(m_request.network));
    if (!m_request.servedBy.empty()) who += " (served by " + m_request.servedBy + ")";
    renderer.DrawText(who, static_cast<int>(24 * u), kSoftText,
                      {card.x + 30 * u, line - 110 * u, card.width - 60 * u, 36 * u},
                      TextAnchor::MiddleCenter);
    renderer.DrawText(m_request.adUnitId, static_cast<int>(17 * u), kSoftText,
                      {card.x + 30 * u, line - 146 * u, card.width - 60 * u, 28 * u},
                      TextAnchor::MiddleCenter);
    // Rounded up wherever it is shown: with a duration of 5 s and 0.8 s elapsed, 4.2 s are left
    // and the text says 5. The count thus stays at 1 until the ad can be closed.
    double left = std::max(0.0, m_request.showDuration - m_elapsed);
    std::string status;
    Color statusColor = kText;
    if (IsRewarded()) {
        status = closable()
                     ? "Reward earned!"
                     : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        statusColor = closable() ? kReward : kText;
    } else {
        status = closable()
                     ? "Thanks for watching"
                     : "Ad ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    }
    renderer.DrawText(status, static_cast<int>(30 * u), statusColor,
                      {card.x, card.y + 30 * u, card.width, 48 * u}, TextAnchor::MiddleCenter);

    // Progress along the bottom edge.
    float progress = m_request.showDuration > 0
                         ? static_cast<float>(std::min(1.0, m_elapsed / m_request.showDuration))
                         : 1.0f;
    // A zero duration counts as complete, which also avoids dividing by it. After 1.25 s of 5 the
    // progress is 0.25: a quarter of the bar is filled, and the ring below still shows three
    // quarters.
    renderer.FillRect({0, 0, screen.x, 8 * u}, kBarBack);
    renderer.FillRect({0, 0, screen.x * progress, 8 * u}, kBar);

    if (!closable()) {
        // The countdown ring where the close button will be.
        float size = 72 * u, margin = 20 * u;
        // Shares its centre with the corner close button, 56 units from the top and right edges:
        // 20 + 72 / 2 here, 24 + 64 / 2 there.
        Rect ring{screen.x - margin - size, screen.y - margin - size, size, size};
        // Makes room for the skip button, whose left edge is 24 + 250 = 274 units from the right.
        // The ring then ends at 20 + 270 = 290, leaving a gap of 16.
        if (IsRewarded()) ring.x -= 270 * u;
        renderer.DrawImage(ArtPath(art, "ui/timer_ring_bg.svg"), ring, {1, 1, 1, 1});
        renderer.DrawRadial(ArtPath(art, "ui/timer_ring.svg"), ring, {1, 1, 1, 1},
                            lh::Image::FillMethod::Radial360, 1 - progress, 2, true);
        renderer.DrawText(std::to_string(static_cast<int>(std::ceil(left))),
                          static_cast<int>(30 * u), kText, ring, TextAnchor::MiddleCenter, false);
    }
    // Drawn last, over the card, with the positions and visibility that Layout set.
    for (const OverlayButton& b : m_buttons) DrawOverlayButton(renderer, art, b, u);
}

// The clock is checked again because it may have moved on since the last Layout. A skip that
// arrives after the end is ignored, so it cannot forfeit an earned reward.
void FullScreenAdOverlay::Press(const std::string& id) {
    if (id == "close" && closable()) Close(true);
    if (id == "skip" && !closable()) Close(false);
}

void FullScreenAdOverlay::Back() {
    if (closable())
        Close(true);
    else if (IsRewarded())
        Close(false);
}

// Unlike Back, this never skips: before the end it does nothing, so a stray confirm cannot cost
// the reward.
void FullScreenAdOverlay::Confirm() {
    if (closable()) Close(true);
}

void FullScreenAdOverlay::Abandon() { Close(closable()); }

void FullScreenAdOverlay::Close(bool watchedToEnd) {
    if (m_finished) return;
    // Set before the callback runs, so a callback that leads back here returns early and the
    // outcome is reported once.
    m_finished = true;
    if (m_closed) m_closed(sdk::sim::FullScreenOutcome{watchedToEnd});
}

}  // namespace lh::desktop
