#pragma once
// A scene's own consent requester: as soon as its scene starts it asks for the consent
// information (as a test device in the European area) and shows the form while consent is
// required. It leaves ConsentManager, the time scale and any loading panel alone.

#include <memory>
#include <optional>

#include "platform/core/Behaviour.hpp"
#include "platform/sdk/Ump.hpp"

namespace lh {

class TypeRegistry;

/// Behaviour; Start runs on the main thread, the SDK answers (the other handlers) on the
/// consent SDK's threads, where they touch only the SDK, the log and the shared state below.
class UmpManager final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    UmpManager();

    void Start() override;
    /// The answers stop once the behaviour is gone.
    void OnDestroy() override;

    /// The answer to the update of the consent information.
    void OnConsentInfoUpdated(std::optional<sdk::ump::FormError> error);
    /// Asks the SDK for a consent form.
    void LoadForm();
    /// The answer to a form load: keeps the form and shows it while consent is required.
    void OnLoadConsentForm(std::shared_ptr<sdk::ump::ConsentForm> form,
                           std::optional<sdk::ump::FormError> error);
    /// The answer to a form show (the user dismissed it): loads the next form.
    void OnShowForm(std::optional<sdk::ump::FormError> error);

    /// The last consent form loaded, or null.
    std::shared_ptr<sdk::ump::ConsentForm> LoadedForm() const;

    /// What the SDK answers reach; shared with them because they run on SDK threads and may
    /// come after the behaviour is gone.
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh
