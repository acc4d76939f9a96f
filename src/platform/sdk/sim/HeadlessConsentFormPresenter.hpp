#pragma once
// The consent form without a screen: it answers as the settings say after a while.

#include "platform/sdk/sim/ConsentFormPresenter.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"

namespace lh::sdk::sim {

/// Answers every form with `answer` after `seconds`, through `scheduler`.
class HeadlessConsentFormPresenter final : public ConsentFormPresenter {
public:
    /// The scheduler must outlive the presenter.
    HeadlessConsentFormPresenter(SimScheduler& scheduler, ConsentFormAnswer answer, double seconds);
    /// Answers later, on a simulator thread.
    void Present(std::function<void(ConsentFormAnswer)> answered) override;

private:
    SimScheduler& m_scheduler;
    const ConsentFormAnswer m_answer;
    const double m_seconds;
};

}  // namespace lh::sdk::sim
