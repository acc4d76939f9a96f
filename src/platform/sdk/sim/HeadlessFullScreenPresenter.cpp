/*
 * Plays the viewer of full-screen ads: Present records the request, then posts a task that reports
 * the ad closed with the outcome fixed at construction.
 */
#include "platform/sdk/sim/HeadlessFullScreenPresenter.hpp"

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

HeadlessFullScreenPresenter::HeadlessFullScreenPresenter(SimScheduler& scheduler, bool watchToEnd)
    : m_scheduler(scheduler), m_watchToEnd(watchToEnd) {}

void HeadlessFullScreenPresenter::Present(const FullScreenAdRequest& request,
                                          std::function<void(FullScreenOutcome)> closed) {
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the close is posted, so a close callback already finds its ad in
        // Presented.
        m_presented.push_back(request);
    }
    const std::string what = std::string(SimNetworkName(request.network)) + " " +
                             std::string(SimFormatName(request.format));
    Log::Debug("Headless " + what + " ad shown for " + request.adUnitId);
    // A show duration of 5 seconds closes at 5 when watched to the end, otherwise at 2.5.
    const double duration = m_watchToEnd ? request.showDuration : request.showDuration / 2;
    m_scheduler.Post(
        duration,
        [closed = std::move(closed), watched = m_watchToEnd] {
            closed(FullScreenOutcome{watched});
        },
        what + " closed by the headless viewer");
}

std::vector<FullScreenAdRequest> HeadlessFullScreenPresenter::Presented() const {
    std::lock_guard lock(m_mutex);
    // A copy, so the caller can read it while more ads are shown.
    return m_presented;
}

}  // namespace lh::sdk::sim
