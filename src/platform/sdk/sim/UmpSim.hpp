#pragma once
// The consent SDK on the desktop: a consent service with a geography, a status stored in the
// data directory across runs, and a form that the user (or the headless presenter) answers.

#include <filesystem>
#include <memory>

#include "platform/sdk/Ump.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

namespace lh::sdk::sim {

/// Simulated UMP. Thread-safe; answers arrive on simulator threads, none after destruction.
/// The scheduler and the presenter must outlive it.
///
/// An update in the EEA makes the status Required, or Obtained when a choice is stored; outside
/// it NotRequired. A request tagged under the age of consent is NotRequired and has no form.
/// A test device's debug geography wins over the settings' geography (the desktop counts as a
/// test device, as emulators do). Like a real consent platform it writes the IAB TCF values
/// (IABTCF_gdprApplies on every update, IABTCF_PurposeConsents once the user chose) and keeps
/// them with the status.
class UmpSim final : public Ump {
public:
    /// Name of the file in the data directory that keeps the consent status.
    static constexpr const char* kStateFile = "consent.json";

    /// Reads the status an earlier run stored in `dataDir`.
    UmpSim(const ConsentSimSettings& settings, bool offline, std::filesystem::path dataDir,
           SimScheduler& scheduler, ConsentFormPresenter& presenter);
    /// No answer runs once this returns; not copyable.
    ~UmpSim() override;
    UmpSim(const UmpSim&) = delete;
    UmpSim& operator=(const UmpSim&) = delete;

    /// The Ump interface, behaving as the class comment says.
    void Update(const ump::ConsentRequestParameters& request,
                ump::ErrorCallback onUpdated) override;
    ump::ConsentStatus GetConsentStatus() const override;
    bool IsConsentFormAvailable() const override;
    void LoadConsentForm(ump::FormCallback onLoaded) override;
    void Reset() override;
    std::optional<std::string> GetTcfValue(std::string_view key) const override;

    /// Every request from now on fails with a network error (or no longer does).
    void SetOffline(bool offline);

    /// The state that outlives calls (for the form objects in the source).
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
