/*
 * Keeps the banner views by id and works out where each one sits from its dp size, its anchor and
 * the current screen size. Drawing and hit testing both go through the same placement, recomputed
 * on each call, so a resize needs no stored rectangles refreshed.
 */
#include "platform/desktop/BannerOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/desktop/OverlayButton.hpp"
#include "platform/desktop/Renderer2D.hpp"

namespace lh::desktop {

namespace {
using sdk::sim::SimFormat;
using sdk::sim::ViewAnchor;
constexpr Color kFace{0.97f, 0.97f, 1, 1};
constexpr Color kEdge{0.35f, 0.4f, 0.55f, 1};
constexpr Color kBadge{1, 0.75f, 0.15f, 1};
constexpr Color kText{0.18f, 0.2f, 0.3f, 1};
}  // namespace

std::vector<sdk::sim::BannerViewInfo> BannerOverlay::Views() const {
    std::vector<sdk::sim::BannerViewInfo> out;
    for (auto& [id, info] : m_views) out.push_back(info);
    return out;
}

std::pair<int, int> BannerOverlay::ScreenSizeDp(Vector2 pixels) {
    // Guards the division below. A 1920x1080 screen gives 1920 * 480 / 1080 = 853.3, so {853,
    // 480}.
    if (pixels.x <= 0 || pixels.y <= 0) return {0, 0};
    const int height = static_cast<int>(kScreenHeightDp);
    return {static_cast<int>(std::lround(pixels.x * kScreenHeightDp / pixels.y)), height};
}

Rect BannerOverlay::Placement(const sdk::sim::BannerViewInfo& info, Vector2 screen) {
    float dp = screen.y / kScreenHeightDp;
    // A size under 1 dp counts as 1, and a view larger than the screen is cut to it. At 1920x1080
    // one dp is 2.25 pixels, so a 320x50 view becomes 720x112.5.
    float w = std::min(screen.x, std::max(1, info.width) * dp);
    float h = std::min(screen.y, std::max(1, info.height) * dp);
    int a = static_cast<int>(info.anchor);
    int column = a % 3, row = a / 3;  // anchors go top-left ... bottom-right, row by row
    float x = column == 0 ? 0 : column == 1 ? (screen.x - w) / 2 : screen.x - w;
    // Row 0 is the top, yet y grows upwards, so it gets the largest y. Anchor 7 is column 1, row
    // 2: centred, on the bottom edge.
    float y = row == 0 ? screen.y - h : row == 1 ? (screen.y - h) / 2 : 0;
    return {x, y, w, h};
}

bool BannerOverlay::Covers(Vector2 point, Vector2 screen) const {
    return std::any_of(m_views.begin(), m_views.end(),
                       [&](auto& v) { return Placement(v.second, screen).Contains(point); });
}

void BannerOverlay::Draw(Renderer2D& renderer, Vector2 screen,
                         const std::filesystem::path& art) const {
    float u = OverlayUnit(screen);
    // The icon path is rebuilt only when there is a view to draw and the path is empty or the art
    // folder has changed.
    if (!m_views.empty() && (m_icon.empty() || m_iconArt.native() != art.native())) {
        m_iconArt = art;
        m_icon = ArtPath(art, "ui/icon_ad.svg");
    }
    for (auto& [id, info] : m_views) {
        Rect r = Placement(info, screen);
        renderer.FillRect(r, kFace);
        renderer.OutlineRect(r, kEdge, std::max(1.0f, 2 * u));
        bool mrec = info.format == SimFormat::Mrec;
        // The 60% limit keeps the icon inside a thin banner.
        float badge = std::min(r.height * 0.6f, 44 * u);
        Rect icon{r.x + 14 * u,
                  mrec ? r.y + r.height - badge - 14 * u : r.y + (r.height - badge) / 2, badge,
                  badge};
        renderer.DrawImage(m_icon, icon, {1, 1, 1, 1});
        renderer.FillRect({r.x + r.width - 52 * u, r.y + r.height - 22 * u, 48 * u, 18 * u},
                          kBadge);
        renderer.DrawText("AD", static_cast<int>(13 * u), kText,
                          {r.x + r.width - 52 * u, r.y + r.height - 22 * u, 48 * u, 18 * u},
                          TextAnchor::MiddleCenter, false);
        std::string title = std::string(sdk::sim::SimNetworkName(info.network)) +
                            (mrec ? " MREC" : " banner") + " - test ad";
        // An MREC's text stays below its icon; a banner's starts right of the icon and ends 20
        // units short of the AD tag.
        Rect text =
            mrec ? Rect{r.x + 20 * u, r.y + 20 * u, r.width - 40 * u, r.height - badge - 50 * u}
                 : Rect{icon.x + badge + 14 * u, r.y, r.width - badge - 100 * u, r.height};
        renderer.DrawText(title + (info.label.empty() ? "" : "\n" + info.label),
                          static_cast<int>((mrec ? 26 : 17) * u), kText, text,
                          mrec ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft);
    }
}

}  // namespace lh::desktop
