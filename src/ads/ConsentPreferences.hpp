#pragma once
// The consent-settings button: lets the user review the consent choice again, with a loading
// panel while the request runs; the button shows only once consent has been obtained.

#include "platform/core/Behaviour.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/Routine.hpp"

namespace lh {

class Button;
class TypeRegistry;

/// Behaviour of the consent-settings button. Main thread only.
class ConsentPreferences final : public Behaviour {
public:
    /// Registers the type, its scene fields and the button method.
    static void Register(TypeRegistry& registry);

    /// Shown while a consent request runs.
    Ref<GameObject> LoadingPanel;
    /// The consent-settings button; its object is active exactly when consent is Obtained.
    Ref<Button> SettingsBtn;

    void Start() override;

    /// Bound to the button: shows the loading panel, resets the stored consent and asks again.
    /// When another consent request is running, the panel stays until that one ends and is
    /// then hidden; a request that does not end within kWaitForRunningSeconds of real time
    /// hides it too, with a warning.
    void OpenSettings();

    /// Real time the panel waits for a consent request started elsewhere, in seconds.
    static constexpr float kWaitForRunningSeconds = 30.0f;

private:
    void ShowButton();
    // Main thread: the request is over; the panel goes, the button and Firebase follow.
    void OnRequestEnded();
    Routine WaitForRunningRequest();
};

}  // namespace lh
