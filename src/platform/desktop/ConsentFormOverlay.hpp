#pragma once
// Internal to lh_desktop. The simulated consent form: the user consents, refuses, or closes it
// without a choice.

#include <functional>

#include "platform/desktop/ModalOverlay.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"

namespace lh::desktop {

/// The consent form until it is answered. Main thread only.
class ConsentFormOverlay final : public ModalOverlay {
public:
    /// `answered` is called once, on the main thread, with the user's answer.
    explicit ConsentFormOverlay(std::function<void(sdk::sim::ConsentFormAnswer)> answered);

    /// The form has no clock.
    void Update(double) override {}
    /// Places the three answers.
    void Layout(Vector2 screen) override;
    /// The dimmed game, the panel, its text and its buttons.
    void Draw(Renderer2D& renderer, Vector2 screen,
              const std::filesystem::path& art) const override;
    /// Closes the form without a choice.
    void Back() override;
    /// Consents.
    void Confirm() override;
    /// Closes the form without a choice.
    void Abandon() override;

protected:
    void Press(const std::string& id) override;

private:
    void Answer(sdk::sim::ConsentFormAnswer answer);
    Rect Panel(Vector2 screen) const;

    std::function<void(sdk::sim::ConsentFormAnswer)> m_answered;
};

}  // namespace lh::desktop
