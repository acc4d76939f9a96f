#pragma once
// Full-screen ads without a screen: each closes by itself after its show duration (or halfway,
// unwatched, when the settings say so).

#include <mutex>
#include <vector>

#include "platform/sdk/sim/FullScreenPresenter.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"

namespace lh::sdk::sim {

/// Closes every ad through `scheduler`, so a manual scheduler holds the close for the test.
class HeadlessFullScreenPresenter final : public FullScreenPresenter {
public:
    /// `watchToEnd` false closes each ad at half its duration, not watched to the end.
    HeadlessFullScreenPresenter(SimScheduler& scheduler, bool watchToEnd);

    /// Keeps the request and closes the ad later, on a simulator thread.
    void Present(const FullScreenAdRequest& request,
                 std::function<void(FullScreenOutcome)> closed) override;
    /// Every ad presented so far, oldest first.
    std::vector<FullScreenAdRequest> Presented() const;

private:
    SimScheduler& m_scheduler;
    const bool m_watchToEnd;
    // Guards m_presented: ads are shown from whatever thread called Show.
    mutable std::mutex m_mutex;
    std::vector<FullScreenAdRequest> m_presented;
};

}  // namespace lh::sdk::sim
