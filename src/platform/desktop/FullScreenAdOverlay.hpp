#pragma once
// Internal to lh_desktop. A simulated interstitial, rewarded or app-open ad over the whole
// screen: it runs for its show duration with a countdown, then offers its close button. A
// rewarded ad can be skipped before the end, and then pays nothing.

#include <functional>

#include "platform/desktop/ModalOverlay.hpp"
#include "platform/sdk/sim/FullScreenPresenter.hpp"

namespace lh::desktop {

/// One full-screen ad until the user closes it. Main thread only.
class FullScreenAdOverlay final : public ModalOverlay {
public:
    /// Shows `request`; `closed` is called once, on the main thread, when the user leaves it.
    FullScreenAdOverlay(sdk::sim::FullScreenAdRequest request,
                        std::function<void(sdk::sim::FullScreenOutcome)> closed);

    /// Runs the ad's clock.
    void Update(double seconds) override;
    /// Shows the close (or skip) button that the clock allows.
    void Layout(Vector2 screen) override;
    /// The ad over the whole screen: its card, countdown ring and progress bar.
    void Draw(Renderer2D& renderer, Vector2 screen,
              const std::filesystem::path& art) const override;
    /// Closes the ad once its close button is offered; skips a rewarded ad before that; an
    /// interstitial or app-open ad ignores it until then.
    void Back() override;
    /// Presses the close (or continue) button once it is offered.
    void Confirm() override;
    /// Closes the ad as it stands: watched to the end only when its time was over.
    void Abandon() override;

    /// Seconds the ad has been on the screen.
    double elapsed() const { return m_elapsed; }
    /// True once the show duration is over and the close button is offered.
    bool closable() const { return m_elapsed >= m_request.showDuration; }
    /// What the ad shows.
    const sdk::sim::FullScreenAdRequest& request() const { return m_request; }

protected:
    void Press(const std::string& id) override;

private:
    void Close(bool watchedToEnd);
    bool IsRewarded() const;

    sdk::sim::FullScreenAdRequest m_request;
    std::function<void(sdk::sim::FullScreenOutcome)> m_closed;
    double m_elapsed = 0;
};

}  // namespace lh::desktop
