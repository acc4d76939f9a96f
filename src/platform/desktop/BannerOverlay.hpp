#pragma once
// Internal to lh_desktop. Placeholders where the banner and MREC ad views sit.

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Math.hpp"
#include "platform/sdk/sim/BannerPresenter.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh::desktop {

class Renderer2D;

/// The banner-type views on the screen. Main thread only.
class BannerOverlay {
public:
    /// The screen's height in density-independent pixels: view sizes in dp scale by the
    /// screen height over this (a landscape phone is about this many dp high).
    static constexpr float kScreenHeightDp = 480;

    /// Shows the view, or updates it when its id is shown already.
    void Show(const sdk::sim::BannerViewInfo& info) { m_views[info.viewId] = info; }
    /// Takes the view away; an unknown id is ignored.
    void Remove(std::uint64_t viewId) { m_views.erase(viewId); }
    /// The views on the screen, by id.
    std::vector<sdk::sim::BannerViewInfo> Views() const;
    /// The size in dp of a screen of `pixels`, as the views are drawn: kScreenHeightDp high and
    /// as wide as its shape makes it. The SDKs size adaptive banners from this.
    static std::pair<int, int> ScreenSizeDp(Vector2 pixels);
    /// Where a view sits on a screen of `screen` pixels (bottom-left origin).
    static Rect Placement(const sdk::sim::BannerViewInfo& info, Vector2 screen);
    /// True when a view covers the point (the view, not the game, gets the tap).
    bool Covers(Vector2 point, Vector2 screen) const;
    /// Draws a placeholder where each view sits, with the UI art under `art`.
    void Draw(Renderer2D& renderer, Vector2 screen, const std::filesystem::path& art) const;

private:
    std::map<std::uint64_t, sdk::sim::BannerViewInfo> m_views;
    // The ad icon's path and the art folder it was made from: joining them cost more than
    // drawing the banner's frame, every frame.
    mutable std::filesystem::path m_iconArt, m_icon;
};

}  // namespace lh::desktop
