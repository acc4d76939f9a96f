/*
 * Plays the user's part on the consent form by posting the answer fixed at construction to the
 * scheduler.
 */
#include "platform/sdk/sim/HeadlessConsentFormPresenter.hpp"

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

HeadlessConsentFormPresenter::HeadlessConsentFormPresenter(SimScheduler& scheduler,
                                                           ConsentFormAnswer answer, double seconds)
    : m_scheduler(scheduler), m_answer(answer), m_seconds(seconds) {}

void HeadlessConsentFormPresenter::Present(std::function<void(ConsentFormAnswer)> answered) {
    Log::Debug("Headless consent form shown");
    // The task owns the callback and a copy of the answer, so it never touches the presenter.
    m_scheduler.Post(
        m_seconds, [answered = std::move(answered), answer = m_answer] { answered(answer); },
        "consent form answered by the headless viewer");
}

}  // namespace lh::sdk::sim
