/*
 * Answers consent requests from settings instead of a server, and keeps the result in a JSON file
 * across runs. All state sits in a shared Core, which the simulator, the posted answers and the
 * form objects hold together, so a form can outlive the simulator without dangling. The usual path
 * is Update, which settles the status and whether a form is available, then LoadConsentForm, then
 * Show, whose answer is recorded and saved. Answers to the app go through Core::Post, whose gate
 * the destructor closes. One mutex covers the changing state, and app callbacks run after it is
 * released.
 */
#include "platform/sdk/sim/UmpSim.hpp"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"

namespace lh::sdk::sim {

using ump::ConsentStatus;
using ump::FormError;
using ump::FormErrorCode;

namespace {

FormError ErrorOf(FormErrorCode code, std::string message) {
    return FormError{static_cast<int>(code), std::move(message)};
}

// The first two names are written to the state file as the choice and compared again in LoadTcf,
// so changing one would stop stored records from matching. "close" reaches only the log, because a
// closed form records no choice.
std::string_view AnswerName(ConsentFormAnswer answer) {
    switch (answer) {
        case ConsentFormAnswer::Consent: return "consent";
        case ConsentFormAnswer::DoNotConsent: return "doNotConsent";
        case ConsentFormAnswer::Close: return "close";
    }
    // Reached only by a value outside the enum.
    return "close";
}

// Purposes of the IAB TCF v2.2 a consent string speaks of.
constexpr std::size_t kTcfPurposes = 11;

}  // namespace

// Shared by the simulator, its forms and pending answers. The settings are a copy, but the
// scheduler and presenter are plain references, so code that can run late must pass the gate
// before it touches them.
struct UmpSim::Core {
    Core(const ConsentSimSettings& s, bool off, std::filesystem::path dir, SimScheduler& sch,
         ConsentFormPresenter& p)
        : settings(s),
          offline(off),
          file(std::move(dir) / kStateFile),
          scheduler(sch),
          presenter(p) {}

    const ConsentSimSettings settings;
    std::atomic<bool> offline;  // atomic: switched by the app, read by every request
    const std::filesystem::path file;
    SimScheduler& scheduler;
    ConsentFormPresenter& presenter;
    // Held by shared_ptr so that a guarded callback still waiting in the scheduler can consult it
    // after the simulator has gone.
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();

    // Guards every member below: the status is read on any thread and changed by answers on
    // simulator threads.
    mutable std::mutex mutex;
    ConsentStatus status = ConsentStatus::Unknown;
    std::string choice;  // the last answer that made a choice, kept with the status
    // The IAB TCF values a consent platform writes for the ad SDKs (key to text), kept with
    // the status as a real platform keeps them beside its own.
    std::map<std::string, std::string> tcf;
    // Not written to the file: after a restart it is false until an Update in the EEA sets it from
    // the settings.
    bool formAvailable = false;
    // Set by Show and cleared by the form's answer, which keeps a second form from opening over
    // the first.
    bool formShowing = false;

    // Wraps the callback in the gate before queuing it, so use this rather than scheduler.Post for
    // anything that calls back into the app.
    void Post(double delay, std::function<void()> callback, std::string description) {
        scheduler.Post(delay, CallbackGate::Guard(gate, std::move(callback)),
                       std::move(description));
    }

    // The values a platform writes once the user has chosen (lock held).
    void RecordChoice(ConsentFormAnswer answer) {
        tcf[ump::kTcfGdprApplies] = "1";
        // One character for each purpose, all alike because the simulated form has no choice by
        // purpose: consent gives "11111111111", refusal gives eleven zeros.
        tcf[ump::kTcfPurposeConsents] =
            std::string(kTcfPurposes, answer == ConsentFormAnswer::Consent ? '1' : '0');
    }

    // The TCF values of a record; a wrong kind is reported and leaves them unset.
    void LoadTcf(const nlohmann::json& root) {
        if (!root.contains("tcf")) {
            // A record from before the values were kept: the choice says what they were.
            if (status == ConsentStatus::Obtained && (choice == "consent" || choice == "doNotConsent"))
                RecordChoice(choice == "consent" ? ConsentFormAnswer::Consent
                                                 : ConsentFormAnswer::DoNotConsent);
            return;
        }
        const nlohmann::json& values = root["tcf"];
        bool valid = values.is_object();
        // Checks every entry before the first is copied, so one bad value, such as a number,
        // cannot leave a half-restored map. For a non-object the loop ends at once because valid
        // is already false.
        for (auto it = values.begin(); valid && it != values.end(); ++it)
            valid = it.value().is_string();
        if (!valid) {
            Log::Error(file.string() +
                       ": key \"tcf\" must map each IAB TCF key to a text; the TCF values are "
                       "not restored");
            return;
        }
        for (auto it = values.begin(); it != values.end(); ++it)
            tcf[it.key()] = it.value().get<std::string>();
    }

    // Reads the status of an earlier run; a damaged file is reported and counts as none.
    void LoadState() {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return;
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        // The false argument turns off parse exceptions: broken or empty text gives a discarded
        // value, which the next check catches.
        const auto root = nlohmann::json::parse(text.str(), nullptr, false);
        if (root.is_discarded() || !root.is_object() || !root.contains("status") ||
            !root["status"].is_string()) {
            Log::Error(
                file.string() +
                ": not a consent record (expected {\"status\": ...}); the status starts Unknown");
            return;
        }
        const std::string name = root["status"].get<std::string>();
        // Finds the status by comparing names with ConsentStatusName, the function SaveState
        // writes with, so the two directions cannot drift apart. A new status must be added to
        // this list or its records will be rejected on reading.
        for (auto s : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                       ConsentStatus::Obtained}) {
            if (ump::ConsentStatusName(s) == name) {
                status = s;
                if (root.contains("choice") && root["choice"].is_string())
                    choice = root["choice"].get<std::string>();
                // Comes last because LoadTcf reads the status and choice set just above.
                LoadTcf(root);
                return;
            }
        }
        Log::Error(file.string() + ": key \"status\": unknown consent status \"" + name +
                   "\"; the status starts Unknown");
    }

    // Writes a temporary file and renames it over the real one, so a failed write leaves the
    // previous record intact. Failures are only logged; the state in memory stays valid for this
    // run.
    void SaveState() {  // lock held
        nlohmann::ordered_json root;
        root["status"] = std::string(ump::ConsentStatusName(status));
        if (!choice.empty()) root["choice"] = choice;
        if (!tcf.empty()) root["tcf"] = tcf;
        std::error_code ec;
        // The error is not examined here, because a directory that could not be made shows up as a
        // failed write below.
        std::filesystem::create_directories(file.parent_path(), ec);
        // Stands beside the real file so that the rename stays within one directory.
        const std::filesystem::path temp = file.string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << root.dump() << '\n';
            // Flushing brings buffered write errors to light before the rename. The enclosing
            // block then closes the stream, as some systems refuse to rename an open file.
            if (!out.flush()) {
                Log::Error(temp.string() + ": cannot write the consent status");
                return;
            }
        }
        std::filesystem::rename(temp, file, ec);
        if (ec) Log::Error(file.string() + ": cannot write the consent status: " + ec.message());
    }
};

namespace {

// A form good for one showing. It holds the Core rather than the UmpSim, so the app may keep it
// after the simulator is destroyed; Show then does nothing.
class ConsentFormImpl final : public ump::ConsentForm {
public:
    explicit ConsentFormImpl(std::shared_ptr<UmpSim::Core> core) : m_core(std::move(core)) {}

    void Show(ump::ErrorCallback onDismissed) override {
        // A local copy keeps the Core alive through the call even if the app drops the form
        // meanwhile.
        auto core = m_core;
        // Entered before anything else because the presenter need not exist once the simulator is
        // gone. No pass means the gate is closed, and then onDismissed is not called either.
        auto pass = core->gate->Enter();
        if (!pass) return;
        // Failures are posted like successes, so the app gets them through the scheduler and not
        // from inside its own call to Show.
        auto fail = [&](FormErrorCode code, std::string message) {
            core->Post(
                0,
                [onDismissed, error = ErrorOf(code, std::move(message))] {
                    if (onDismissed) onDismissed(error);
                },
                "consent form failed to show");
        };
        // The exchange lets exactly one of several concurrent calls through. It comes before the
        // other checks, so a form that fails one of them is used up too.
        if (m_shown.exchange(true))
            return fail(FormErrorCode::InvalidOperation,
                        "This consent form has been shown already; load a new one");
        if (core->settings.showError)
            return fail(FormErrorCode::InternalError,
                        "The consent form failed to show (simulated fault)");
        {
            // Test and set share one lock, otherwise two forms shown at the same moment could both
            // find formShowing false.
            std::lock_guard lock(core->mutex);
            if (core->formShowing)
                return fail(FormErrorCode::InvalidOperation, "Another consent form is showing");
            core->formShowing = true;
        }
        // Makes a second answer from the presenter harmless. It is shared because a std::function
        // may be copied, and all copies must see the same flag.
        auto once = std::make_shared<std::atomic<bool>>(false);
        core->presenter.Present([core, onDismissed, once](ConsentFormAnswer answer) {
            if (once->exchange(true)) return;
            // The answer may come long after Show returned, so the gate has to be entered again.
            auto answerPass = core->gate->Enter();
            if (!answerPass) return;
            {
                std::lock_guard lock(core->mutex);
                core->formShowing = false;
                // Closing without a choice leaves the status as it was, so a Required user stays
                // Required and can be asked again with a newly loaded form. The app still gets a
                // dismissal without an error.
                if (answer != ConsentFormAnswer::Close) {
                    core->status = ConsentStatus::Obtained;
                    core->choice = std::string(AnswerName(answer));
                    core->RecordChoice(answer);
                    core->SaveState();
                }
            }
            Log::Debug("Consent form answered: " + std::string(AnswerName(answer)));
            // Posted after the lock is released and the record saved, so a callback that asks for
            // the status sees the new one.
            core->Post(
                0,
                [onDismissed] {
                    if (onDismissed) onDismissed(std::nullopt);
                },
                "consent form dismissed");
        });
    }

private:
    std::shared_ptr<UmpSim::Core> m_core;
    std::atomic<bool> m_shown{false};  // atomic: a form may be shown from any thread
};

}  // namespace

// The stored record is read before the constructor returns, so GetConsentStatus can report an
// earlier run's result without waiting for an Update.
UmpSim::UmpSim(const ConsentSimSettings& settings, bool offline, std::filesystem::path dataDir,
               SimScheduler& scheduler, ConsentFormPresenter& presenter)
    : m_core(std::make_shared<Core>(settings, offline, std::move(dataDir), scheduler, presenter)) {
    std::lock_guard lock(m_core->mutex);
    m_core->LoadState();
}

// Forms and queued answers may still hold the Core; closing the gate is what silences them.
UmpSim::~UmpSim() { m_core->gate->Close(); }

// Checks the simulated conditions in order: offline wins over never answering, which wins over the
// update error. All three are judged at the time of the call, so going offline later does not fail
// an update already queued.
void UmpSim::Update(const ump::ConsentRequestParameters& request, ump::ErrorCallback onUpdated) {
    auto core = m_core;
    const double latency = core->settings.updateLatency;
    if (core->offline) {
        core->Post(
            latency,
            [onUpdated] {
                if (onUpdated)
                    onUpdated(ErrorOf(FormErrorCode::InternetError,
                                      "Network error: the consent service cannot be reached"));
            },
            "consent update failed offline");
        return;
    }
    // The callback is dropped on purpose, which lets the app's own timeout be exercised.
    if (core->settings.neverAnswer) {
        Log::Debug("Simulated consent update never answers (fault)");
        return;
    }
    if (core->settings.updateError) {
        core->Post(
            latency,
            [onUpdated] {
                if (onUpdated)
                    onUpdated(ErrorOf(FormErrorCode::InternalError,
                                      "Consent information update failed (simulated fault)"));
            },
            "consent update failed");
        return;
    }
    core->Post(
        latency,
        [core, request, onUpdated] {
            bool eea = core->settings.eea;
            // An active debug geography replaces the setting in both directions: with eea true in
            // the settings, any debug value other than EEA makes this update run as outside it.
            if (request.consentDebugSettings &&
                request.consentDebugSettings->debugGeography != ump::DebugGeography::Disabled) {
                eea = request.consentDebugSettings->debugGeography == ump::DebugGeography::EEA;
            }
            {
                std::lock_guard lock(core->mutex);
                // Snapshots for the comparison at the end of the block, which decides whether the
                // file needs writing.
                const ConsentStatus before = core->status;
                const auto tcfBefore = core->tcf;
                core->tcf[ump::kTcfGdprApplies] = eea ? "1" : "0";
                if (request.tagForUnderAgeOfConsent || !eea) {
                    core->status = ConsentStatus::NotRequired;
                    core->formAvailable = false;
                    // No one asked a child or a user outside the GDPR: nothing was consented.
                    if (eea)
                        core->tcf[ump::kTcfPurposeConsents] = std::string(kTcfPurposes, '0');
                    else
                        core->tcf.erase(ump::kTcfPurposeConsents);
                } else {
                    // An earlier answer survives a repeated update, while Unknown, NotRequired and
                    // Required all become Required.
                    if (core->status != ConsentStatus::Obtained)
                        core->status = ConsentStatus::Required;
                    core->formAvailable = core->settings.formAvailable;
                }
                // A first EEA update turns Unknown into Required and is saved; the same update
                // again changes nothing and skips the disk. The form's availability is left out
                // since it is not stored.
                if (core->status != before || core->tcf != tcfBefore) core->SaveState();
            }
            // Runs outside the lock: the mutex is not recursive, so a callback that calls
            // GetConsentStatus would otherwise deadlock.
            if (onUpdated) onUpdated(std::nullopt);
        },
        "consent information updated");
}

ConsentStatus UmpSim::GetConsentStatus() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->status;
}

bool UmpSim::IsConsentFormAvailable() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->formAvailable;
}

// Offline and never-answer are judged at the call, but the load error and availability when the
// latency has passed, so an Update that finishes in between still counts.
void UmpSim::LoadConsentForm(ump::FormCallback onLoaded) {
    auto core = m_core;
    const double latency = core->settings.formLoadLatency;
    if (core->offline) {
        core->Post(
            latency,
            [onLoaded] {
                if (onLoaded)
                    onLoaded(nullptr, ErrorOf(FormErrorCode::InternetError,
                                              "Network error: the consent form cannot be loaded"));
            },
            "consent form load failed offline");
        return;
    }
    if (core->settings.neverAnswer) {
        Log::Debug("Simulated consent form load never answers (fault)");
        return;
    }
    core->Post(
        latency,
        [core, onLoaded] {
            if (!onLoaded) return;
            if (core->settings.formLoadError) {
                onLoaded(nullptr, ErrorOf(FormErrorCode::InternalError,
                                          "The consent form failed to load (simulated fault)"));
                return;
            }
            bool available;
            {
                // The lock covers only this read, so onLoaded is free to call back into the
                // simulator.
                std::lock_guard lock(core->mutex);
                available = core->formAvailable;
            }
            if (!available) {
                onLoaded(nullptr, ErrorOf(FormErrorCode::InvalidOperation,
                                          "No consent form is available for this user"));
                return;
            }
            onLoaded(std::make_shared<ConsentFormImpl>(core), std::nullopt);
        },
        "consent form loaded");
}

// Memory and file are cleared under one lock, so no answer can save a record in between.
// formShowing is left alone, as an open form's answer clears it.
void UmpSim::Reset() {
    std::lock_guard lock(m_core->mutex);
    m_core->status = ConsentStatus::Unknown;
    m_core->choice.clear();
    m_core->tcf.clear();
    m_core->formAvailable = false;
    std::error_code ec;
    // Removing a file that does not exist is not an error, so resetting twice logs nothing.
    std::filesystem::remove(m_core->file, ec);
    if (ec)
        Log::Error(m_core->file.string() +
                   ": cannot remove the stored consent status: " + ec.message());
}

std::optional<std::string> UmpSim::GetTcfValue(std::string_view key) const {
    std::lock_guard lock(m_core->mutex);
    // The map's default comparison cannot search by string_view, hence the temporary string.
    auto it = m_core->tcf.find(std::string(key));
    if (it == m_core->tcf.end()) return std::nullopt;
    // Returns a copy, which stays valid when another thread changes the map.
    return it->second;
}

// Affects requests made from now on; answers already queued keep their outcome.
void UmpSim::SetOffline(bool offline) { m_core->offline = offline; }

}  // namespace lh::sdk::sim
