/*
 * Keeps the visible views in a map by view id, so showing an id again replaces its details and
 * VisibleViews returns copies in ascending id order.
 */
#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

void HeadlessBannerPresenter::ShowView(const BannerViewInfo& info) {
    bool isNew;
    {
        std::lock_guard lock(m_mutex);
        isNew = !m_views.contains(info.viewId);
        m_views[info.viewId] = info;
    }
    // Logged outside the lock, and only for an id not yet visible; updates stay silent.
    if (isNew) {
        Log::Debug("Headless " + std::string(SimNetworkName(info.network)) + " " +
                   std::string(SimFormatName(info.format)) + " view shown for " + info.adUnitId);
    }
}

void HeadlessBannerPresenter::RemoveView(std::uint64_t viewId) {
    std::lock_guard lock(m_mutex);
    // An unknown id is ignored.
    m_views.erase(viewId);
}

std::vector<BannerViewInfo> HeadlessBannerPresenter::VisibleViews() const {
    std::lock_guard lock(m_mutex);
    std::vector<BannerViewInfo> out;
    for (const auto& [id, info] : m_views) out.push_back(info);
    return out;
}

}  // namespace lh::sdk::sim
