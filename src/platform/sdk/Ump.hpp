#pragma once
// Google's consent SDK for its User Messaging Platform (UMP) as the kit uses it: update the
// consent information, read the status, load and show the consent form, reset.
//
// Threads: every answer arrives on one of the SDK's own threads, never on the main thread.
// Calls may be made from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh::sdk {

namespace ump {

/// The consent status, numbered as the SDK numbers it.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

/// "Unknown", "NotRequired", "Required" or "Obtained".
std::string_view ConsentStatusName(ConsentStatus status);

/// The IAB TCF v2 key that says whether the GDPR applies to the user ("1") or not ("0").
inline constexpr const char* kTcfGdprApplies = "IABTCF_gdprApplies";
/// The IAB TCF v2 key of the purposes the user consented to, one '0' or '1' each.
inline constexpr const char* kTcfPurposeConsents = "IABTCF_PurposeConsents";

/// Geography a test device pretends to be in.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

/// Settings for testing; honoured on test devices (the desktop is one).
struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;  ///< where to pretend to be
    std::vector<std::string> testDeviceHashedIds;              ///< devices that pretend
};

/// One consent-information request.
struct ConsentRequestParameters {
    /// The user is under the age of consent: no form is ever shown to them.
    bool tagForUnderAgeOfConsent = false;
    /// Testing settings, if any.
    std::optional<ConsentDebugSettings> consentDebugSettings;
};

/// Error codes, as the SDK numbers them.
enum class FormErrorCode {
    InternalError = 1,
    InternetError = 2,
    InvalidOperation = 3,
    TimeOut = 4
};

/// An error of an update, a form load or a form show; `errorCode` is a FormErrorCode value.
struct FormError {
    int errorCode = 0;    ///< a FormErrorCode value
    std::string message;  ///< for people
};

/// Answer of an update or a show: no value on success.
using ErrorCallback = std::function<void(std::optional<FormError> error)>;

/// A loaded consent form; it can be shown once.
class ConsentForm {
public:
    /// Implementations are owned through this interface.
    virtual ~ConsentForm() = default;
    /// Shows the form; `onDismissed` runs once on an SDK thread when the user has closed it,
    /// or at once with an error when it cannot show.
    virtual void Show(ErrorCallback onDismissed) = 0;
};

/// Answer of a form load: a form and no error, or no form and an error. SDK thread.
using FormCallback =
    std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)>;

}  // namespace ump

/// The SDK's entry point (the real SDK's `ConsentInformation` and `ConsentForm.Load`).
class Ump {
public:
    /// Implementations are owned through this interface.
    virtual ~Ump() = default;

    /// Asks the consent service for the user's consent information; `onUpdated` runs once on
    /// an SDK thread.
    virtual void Update(const ump::ConsentRequestParameters& request,
                        ump::ErrorCallback onUpdated) = 0;
    /// The current status: the one stored by an earlier run until an update answers. Any thread.
    virtual ump::ConsentStatus GetConsentStatus() const = 0;
    /// True when the last update found a form for this user. Any thread.
    virtual bool IsConsentFormAvailable() const = 0;
    /// Loads the consent form; `onLoaded` runs once on an SDK thread.
    virtual void LoadConsentForm(ump::FormCallback onLoaded) = 0;
    /// Forgets the stored consent information: the status is Unknown again and the IAB TCF
    /// values are gone.
    virtual void Reset() = 0;
    /// The value the consent platform stored under an IAB TCF v2 key ("IABTCF_gdprApplies":
    /// "1" or "0"; "IABTCF_PurposeConsents": one '0' or '1' per purpose, purpose 1 first), as
    /// Android keeps them in the app's default shared preferences; none when not stored. Any
    /// thread.
    virtual std::optional<std::string> GetTcfValue(std::string_view key) const = 0;
};

}  // namespace lh::sdk
