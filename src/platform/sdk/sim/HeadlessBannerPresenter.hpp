#pragma once
// Banner-type views without a screen: the visible ones are kept for inspection.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sdk/sim/BannerPresenter.hpp"

namespace lh::sdk::sim {

/// Keeps the views on the "screen" and logs each change as a debug line.
class HeadlessBannerPresenter final : public BannerPresenter {
public:
    /// Keeps or drops the view.
    void ShowView(const BannerViewInfo& info) override;
    void RemoveView(std::uint64_t viewId) override;
    /// The views on the screen now, by view id.
    std::vector<BannerViewInfo> VisibleViews() const;

private:
    // Guards m_views: views change on the main thread and on SDK threads.
    mutable std::mutex m_mutex;
    std::map<std::uint64_t, BannerViewInfo> m_views;
};

}  // namespace lh::sdk::sim
