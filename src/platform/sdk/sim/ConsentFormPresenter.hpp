#pragma once
// Where the simulated consent form appears: the desktop back-end's form overlay, or a headless
// answer from the settings.

#include <functional>

namespace lh::sdk::sim {

/// What the user did with the consent form.
enum class ConsentFormAnswer {
    Consent,       ///< agreed to personalised ads: the status becomes Obtained
    DoNotConsent,  ///< refused them: the status becomes Obtained as well (a choice was made)
    Close          ///< left without a choice: the status stays as it was
};

/// Shows the consent form.
class ConsentFormPresenter {
public:
    /// Implementations are owned through this interface.
    virtual ~ConsentFormPresenter() = default;
    /// Shows the form; `answered` must be called exactly once, on any thread, when the user has
    /// answered. Called on the thread that showed the form; implementations must be thread-safe.
    virtual void Present(std::function<void(ConsentFormAnswer)> answered) = 0;
};

}  // namespace lh::sdk::sim
