/*
 * Turns JSON text into a SimSettings, or into one error message that starts with the name of the
 * source. ParseSimSettings parses the text and hands the tree to Read, which picks the preset and
 * then passes each section to its own function; these write straight into the settings they are
 * given. Reader checks the values and throws SettingsError at the first bad one, which
 * ParseSimSettings turns into a result without settings, so a half-filled object never gets out.
 * LoadSimSettings only adds the reading of the file. A key that is absent keeps the value of the
 * preset.
 */
#include "platform/sdk/sim/SimSettings.hpp"

#include <fstream>
#include <map>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.hpp"

namespace lh::sdk::sim {

namespace {

using nlohmann::json;

// Number recognises this exact value and then leaves the upper bound out of its message.
constexpr double kNoLimit = std::numeric_limits<double>::max();
constexpr double kLongestDuration = 86400.0 * 365;  // seconds; longer is surely a typo

// Builds the defaults of one format from the values that differ between formats. The fields not
// set here, such as fillRate, loadJitter and the faults, keep the initialisers of
// AdFormatSettings.
AdFormatSettings Format(double loadLatency, double showDuration, std::int64_t paidMicros,
                        double revenue, double expiry = 3600) {
    AdFormatSettings format;
    format.loadLatency = loadLatency;
    format.showDuration = showDuration;
    format.paidMicros = paidMicros;
    format.revenue = revenue;
    format.expiry = expiry;
    return format;
}

// A key of the file that cannot be used; carries the full message.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks the JSON tree with the dotted key path of each value, for messages that name it.
class Reader {
public:
    explicit Reader(std::string_view source) : m_source(source) {}

    // Being noreturn, it lets the readers below go on after a failed check without an else: the
    // code after the check runs only for a good value.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw SettingsError(m_source + ": key \"" + path + "\": " + what);
    }

    // The root has an empty path, so its keys get no leading dot: "" and "admob" give "admob",
    // then "admob" and "banner" give "admob.banner".
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // Quotes a value in a message as JSON text of at most 40 characters: longer text is cut to 37
    // and three dots are added, so a whole object given by mistake does not flood the message.
    static std::string Shown(const json& value) {
        std::string text = value.dump();
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }

    // Each key of `object` must be in `known`; `read` is then called with (key, value, path).
    template <class F>
    void Object(const json& object, const std::string& path,
                const std::vector<std::string_view>& known, F&& read) const {
        if (!object.is_object()) {
            // The root has no key path to name, so its message is worded without one.
            if (path.empty()) throw SettingsError(m_source + ": expected a JSON object at the top");
            Fail(path, "expected an object, got " + Shown(object));
        }
        for (const auto& [key, value] : object.items()) {
            bool isKnown = false;
            for (auto k : known) isKnown = isKnown || k == key;
            // An unknown key is an error rather than being skipped, because a misspelt key would
            // otherwise leave the default in force unnoticed. The message lists the keys accepted
            // at this place.
            if (!isKnown) {
                std::string list;
                for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                throw SettingsError(m_source + ": unknown key \"" + Join(path, key) +
                                    "\" (known here: " + list + ")");
            }
            // Only known keys reach `read`, so the callers let their last else stand for the one
            // key left over. A key added to a `known` list needs its own branch, or it lands in
            // that else.
            read(key, value, Join(path, key));
        }
    }

    // Accepts whole and fractional JSON numbers alike, with both bounds included: Probability
    // takes 0 and 1 themselves and refuses 1.01.
    double Number(const json& value, const std::string& path, double min, double max) const {
        if (!value.is_number()) Fail(path, "expected a number, got " + Shown(value));
        const double number = value.get<double>();
        if (number < min || number > max) {
            std::ostringstream range;
            range << "expected a number from " << min;
            if (max != kNoLimit) range << " to " << max;
            Fail(path, range.str() + ", got " + Shown(value));
        }
        return number;
    }

    double Seconds(const json& value, const std::string& path) const {
        return Number(value, path, 0, kLongestDuration);
    }

    double Probability(const json& value, const std::string& path) const {
        return Number(value, path, 0, 1);
    }

    // Judges by how the number is written: 5 is accepted, while 5.0 is stored as a floating-point
    // value and refused.
    std::int64_t Integer(const json& value, const std::string& path, std::int64_t min) const {
        if (!value.is_number_integer()) Fail(path, "expected a whole number, got " + Shown(value));
        // The parser keeps large positive numbers as unsigned 64-bit values. One above the signed
        // maximum, such as 9223372036854775808, would turn negative in the conversion below, so it
        // is refused first.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            Fail(path, "number too large: " + Shown(value));
        }
        const std::int64_t number = value.get<std::int64_t>();
        if (number < min)
            Fail(path, "expected a whole number of at least " + std::to_string(min) + ", got " +
                           Shown(value));
        return number;
    }

    bool Bool(const json& value, const std::string& path) const {
        if (!value.is_boolean()) Fail(path, "expected true or false, got " + Shown(value));
        return value.get<bool>();
    }

    // With `allowEmpty` false, "" is refused; a string of spaces still passes, since nothing is
    // trimmed.
    std::string Text(const json& value, const std::string& path, bool allowEmpty) const {
        if (!value.is_string()) Fail(path, "expected a string, got " + Shown(value));
        std::string text = value.get<std::string>();
        if (!allowEmpty && text.empty()) Fail(path, "expected a non-empty string");
        return text;
    }

    // `allowEmptyList` concerns the list alone; its elements must be non-empty strings either way.
    std::vector<std::string> TextList(const json& value, const std::string& path,
                                      bool allowEmptyList) const {
        if (!value.is_array()) Fail(path, "expected a list of strings, got " + Shown(value));
        if (!allowEmptyList && value.empty()) Fail(path, "expected at least one string");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The index becomes part of the path, so a bad second entry is reported as
            // "max.networkNames[1]".
            out.push_back(Text(value[i], path + "[" + std::to_string(i) + "]", false));
        }
        return out;
    }

private:
    std::string m_source;
};

// Decides which keys a format accepts. Rewarded formats take all the full-screen keys and add the
// reward ones.
enum class FormatKind { View, FullScreen, Rewarded };
enum class NetworkKind { AdMob, Max };

// Reads the fault probabilities of one format. The kind only narrows the accepted keys:
// "showFailure" under a banner is reported as unknown instead of being stored where it has no
// meaning. Faults that are not mentioned keep their values from the preset.
void ReadFaults(const Reader& r, const json& j, const std::string& path, FormatKind kind,
                AdFaults& out) {
    std::vector<std::string_view> known = {"loadError", "neverAnswer", "lostOnBackground"};
    if (kind == FormatKind::View) {
        known.push_back("showWhenHidden");
    } else {
        for (auto key : {"showFailure", "latePaid", "paidAfterClose", "duplicateEvents"})
            known.push_back(key);
    }
    if (kind == FormatKind::Rewarded) {
        known.push_back("rewardAfterClose");
        known.push_back("rewardNever");
    }
    // Holds the fields of every kind, so each key that can get into `known` has an entry and the
    // `at` below finds it. A new fault must be added both here and to a list above.
    const std::map<std::string_view, double*> fields = {
        {"loadError", &out.loadError},
        {"neverAnswer", &out.neverAnswer},
        {"showFailure", &out.showFailure},
        {"rewardAfterClose", &out.rewardAfterClose},
        {"rewardNever", &out.rewardNever},
        {"latePaid", &out.latePaid},
        {"paidAfterClose", &out.paidAfterClose},
        {"duplicateEvents", &out.duplicateEvents},
        {"lostOnBackground", &out.lostOnBackground},
        {"showWhenHidden", &out.showWhenHidden}};
    r.Object(j, path, known, [&](const std::string& key, const json& v, const std::string& p) {
        *fields.at(key) = r.Probability(v, p);
    });
}

// Reads one format block for both networks. The kind and the network together decide which keys
// are accepted; the chain below does not check them again, since Object has already refused the
// others.
void ReadFormat(const Reader& r, const json& j, const std::string& path, FormatKind kind,
                NetworkKind network, AdFormatSettings& out) {
    // The two networks state the value of an impression in different units, so each accepts only
    // its own key: "revenue" under "admob" is an unknown key, and so is "paidMicros" under "max".
    const std::string_view paidKey = network == NetworkKind::AdMob ? "paidMicros" : "revenue";
    std::vector<std::string_view> known = {"fillRate", "loadLatency", "loadJitter", paidKey,
                                           "faults"};
    if (kind == FormatKind::View) {
        // Unlike the other durations, which may be 0, the refresh interval must be at least 1
        // second.
        known.push_back("refreshInterval");
    } else {
        known.push_back("expiry");
        known.push_back("showDuration");
        known.push_back("paidGap");
    }
    // FormatKind::Rewarded has already taken the else branch above, so this adds to the
    // full-screen keys.
    if (kind == FormatKind::Rewarded) known.push_back("rewardGap");
    r.Object(j, path, known, [&](const std::string& key, const json& v, const std::string& p) {
        if (key == "fillRate")
            out.fillRate = r.Probability(v, p);
        else if (key == "loadLatency")
            out.loadLatency = r.Seconds(v, p);
        else if (key == "loadJitter")
            out.loadJitter = r.Seconds(v, p);
        else if (key == "refreshInterval")
            out.refreshInterval = r.Number(v, p, 1, kLongestDuration);
        else if (key == "expiry")
            out.expiry = r.Seconds(v, p);
        else if (key == "showDuration")
            out.showDuration = r.Seconds(v, p);
        else if (key == "rewardGap")
            out.rewardGap = r.Seconds(v, p);
        else if (key == "paidGap")
            out.paidGap = r.Seconds(v, p);
        else if (key == "paidMicros")
            out.paidMicros = r.Integer(v, p, 0);
        else if (key == "revenue")
            out.revenue = r.Number(v, p, 0, kNoLimit);
        else
            ReadFaults(r, v, p, kind, out.faults);
    });
}

// Fills the AdMob section. Each format name is tied here to its kind, which settles the keys
// allowed inside it; the last else is "appOpen", read as a full-screen format.
void ReadAdMob(const Reader& r, const json& j, const std::string& path, AdMobSimSettings& out) {
    r.Object(
        j, path,
        {"initLatency", "currencyCode", "banner", "mrec", "interstitial", "rewarded", "appOpen"},
        [&](const std::string& key, const json& v, const std::string& p) {
            if (key == "initLatency") {
                out.initLatency = r.Seconds(v, p);
            } else if (key == "currencyCode") {
                out.currencyCode = r.Text(v, p, false);
                // Checks the shape only, three capitals from A to Z: "usd" and "EURO" fail, while
                // an unassigned code such as "QQQ" passes. The field is already written by then,
                // but a failure discards the whole settings object.
                bool iso = out.currencyCode.size() == 3;
                for (char c : out.currencyCode) iso = iso && c >= 'A' && c <= 'Z';
                if (!iso)
                    r.Fail(p, "expected a three-letter ISO 4217 code such as \"USD\", got " +
                                  Reader::Shown(v));
            } else if (key == "banner") {
                ReadFormat(r, v, p, FormatKind::View, NetworkKind::AdMob, out.banner);
            } else if (key == "mrec") {
                ReadFormat(r, v, p, FormatKind::View, NetworkKind::AdMob, out.mrec);
            } else if (key == "interstitial") {
                ReadFormat(r, v, p, FormatKind::FullScreen, NetworkKind::AdMob, out.interstitial);
            } else if (key == "rewarded") {
                ReadFormat(r, v, p, FormatKind::Rewarded, NetworkKind::AdMob, out.rewarded);
            } else {
                ReadFormat(r, v, p, FormatKind::FullScreen, NetworkKind::AdMob, out.appOpen);
            }
        });
}

// Fills the MAX section, which has no "appOpen" format. The list of networks needs at least one
// name, because each ad draws one, whereas the waterfall names and the list of MREC ad units may
// be empty. A list in the file replaces the default list as a whole.
void ReadMax(const Reader& r, const json& j, const std::string& path, MaxSimSettings& out) {
    r.Object(j, path,
             {"initLatency", "networkNames", "waterfallName", "waterfallTestName", "mrecAdUnits",
              "banner", "mrec", "interstitial", "rewarded"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 if (key == "initLatency")
                     out.initLatency = r.Seconds(v, p);
                 else if (key == "networkNames")
                     out.networkNames = r.TextList(v, p, false);
                 else if (key == "waterfallName")
                     out.waterfallName = r.Text(v, p, true);
                 else if (key == "waterfallTestName")
                     out.waterfallTestName = r.Text(v, p, true);
                 else if (key == "mrecAdUnits")
                     out.mrecAdUnits = r.TextList(v, p, true);
                 else if (key == "banner")
                     ReadFormat(r, v, p, FormatKind::View, NetworkKind::Max, out.banner);
                 else if (key == "mrec")
                     ReadFormat(r, v, p, FormatKind::View, NetworkKind::Max, out.mrec);
                 else if (key == "interstitial")
                     ReadFormat(r, v, p, FormatKind::FullScreen, NetworkKind::Max,
                                out.interstitial);
                 else
                     ReadFormat(r, v, p, FormatKind::Rewarded, NetworkKind::Max, out.rewarded);
             });
}

// Fills the consent section. The faults here are plain true or false switches, not probabilities
// as in the ad formats.
void ReadConsent(const Reader& r, const json& j, const std::string& path, ConsentSimSettings& out) {
    r.Object(j, path,
             {"geography", "updateLatency", "formAvailable", "formLoadLatency", "formAnswer",
              "formShowDuration", "updateError", "neverAnswer", "formLoadError", "showError"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 if (key == "geography") {
                     const std::string text = r.Text(v, p, false);
                     // The comparison is exact, so "eea" is refused rather than read as one or the
                     // other.
                     if (text != "EEA" && text != "notEEA")
                         r.Fail(p, "expected \"EEA\" or \"notEEA\", got " + Reader::Shown(v));
                     out.eea = text == "EEA";
                 } else if (key == "updateLatency") {
                     out.updateLatency = r.Seconds(v, p);
                 } else if (key == "formAvailable") {
                     out.formAvailable = r.Bool(v, p);
                 } else if (key == "formLoadLatency") {
                     out.formLoadLatency = r.Seconds(v, p);
                 } else if (key == "formAnswer") {
                     // The three answers are matched exactly, case included; any other text fails,
                     // so the default answer never stands in for a misspelt one.
                     const std::string text = r.Text(v, p, false);
                     if (text == "consent")
                         out.formAnswer = ConsentFormAnswer::Consent;
                     else if (text == "doNotConsent")
                         out.formAnswer = ConsentFormAnswer::DoNotConsent;
                     else if (text == "close")
                         out.formAnswer = ConsentFormAnswer::Close;
                     else
                         r.Fail(p, "expected \"consent\", \"doNotConsent\" or \"close\", got " +
                                       Reader::Shown(v));
                 } else if (key == "formShowDuration") {
                     out.formShowDuration = r.Seconds(v, p);
                 } else if (key == "updateError") {
                     out.updateError = r.Bool(v, p);
                 } else if (key == "neverAnswer") {
                     out.neverAnswer = r.Bool(v, p);
                 } else if (key == "formLoadError") {
                     out.formLoadError = r.Bool(v, p);
                 } else {
                     out.showError = r.Bool(v, p);
                 }
             });
}

// Fills the Firebase section. The dependency status is given by name and matched against the names
// that DependencyStatusName returns.
void ReadFirebase(const Reader& r, const json& j, const std::string& path,
                  FirebaseSimSettings& out) {
    r.Object(j, path, {"dependencyStatus", "dependencyLatency", "collectionEnabled"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 if (key == "dependencyStatus") {
                     const std::string text = r.Text(v, p, false);
                     using firebase::DependencyStatus;
                     bool found = false;
                     std::string names;
                     // Walks the enumerators by number, which relies on their running from 0
                     // without gaps and on UnavailableOther being the last; one placed after it
                     // would not be accepted. The loop goes on after a match, since it also
                     // gathers the names for the message.
                     for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther);
                          ++i) {
                         const auto status = static_cast<DependencyStatus>(i);
                         const std::string_view name = firebase::DependencyStatusName(status);
                         names += (names.empty() ? "" : ", ") + std::string(name);
                         if (name == text) {
                             out.dependencyStatus = status;
                             found = true;
                         }
                     }
                     if (!found)
                         r.Fail(p, "expected one of " + names + ", got " + Reader::Shown(v));
                 } else if (key == "dependencyLatency") {
                     out.dependencyLatency = r.Seconds(v, p);
                 } else {
                     out.collectionEnabled = r.Bool(v, p);
                 }
             });
}

// Fills the GameAnalytics section; "remoteConfigs" is what remains after the early return.
void ReadGameAnalytics(const Reader& r, const json& j, const std::string& path,
                       GameAnalyticsSimSettings& out) {
    r.Object(j, path, {"remoteConfigs", "remoteConfigsReadyDelay"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 if (key == "remoteConfigsReadyDelay") {
                     out.remoteConfigsReadyDelay = r.Seconds(v, p);
                     return;
                 }
                 if (!v.is_object())
                     r.Fail(p, "expected an object of strings, got " + Reader::Shown(v));
                 // The map in the file replaces the earlier one instead of being merged with it,
                 // so an empty object leaves no remote configuration.
                 out.remoteConfigs.clear();
                 for (const auto& [name, value] : v.items()) {
                     // The names are free, so they do not go through Object and its list of known
                     // keys. The values must be strings: 5 is refused and "5" accepted, as is an
                     // empty string.
                     out.remoteConfigs[name] = r.Text(value, Reader::Join(p, name), true);
                 }
             });
}

// Builds the settings in two steps: the preset supplies a complete set, then each key present
// overwrites its own field. Nested sections work the same way, so setting only
// "admob.banner.fillRate" leaves the rest of the banner as the preset has it.
SimSettings Read(const Reader& r, const json& root) {
    SimSettings settings;
    // The preset first, whatever the key order: the other keys change it.
    if (root.is_object() && root.contains("preset")) {
        const std::string preset = r.Text(root["preset"], "preset", false);
        if (preset == "realistic")
            settings = RealisticSimSettings();
        else if (preset != "default")
            r.Fail("preset", "expected \"default\" or \"realistic\", got " +
                                 Reader::Shown(root["preset"]));
    }
    // A root that is not an object skips the preset above and fails here. "preset" has to be in
    // the list although it is already handled, or it would be reported as unknown.
    r.Object(root, "",
             {"preset", "seed", "timeScale", "offline", "eventLatency", "screen", "admob", "max",
              "consent", "firebase", "gameAnalytics", "headless"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 if (key == "preset") {
                     return;
                 } else if (key == "seed") {
                     // The minimum of 0 makes the cast keep the value; the largest seed is the
                     // signed 64-bit maximum, as Integer refuses anything above it.
                     settings.seed = static_cast<std::uint64_t>(r.Integer(v, p, 0));
                 } else if (key == "timeScale") {
                     // The lower bound keeps the scale above 0, which RealTimeScheduler would
                     // otherwise replace with 1.
                     settings.timeScale = r.Number(v, p, 1e-6, 1000);
                 } else if (key == "offline") {
                     settings.offline = r.Bool(v, p);
                 } else if (key == "eventLatency") {
                     settings.eventLatency = r.Seconds(v, p);
                 } else if (key == "screen") {
                     // Width and height can be given separately; the missing one keeps its
                     // default. Fractions are accepted and cut off, so 853.9 becomes 853.
                     r.Object(v, p, {"width", "height"},
                              [&](const std::string& k, const json& sv, const std::string& sp) {
                                  (k == "width" ? settings.screenWidth : settings.screenHeight) =
                                      static_cast<int>(r.Number(sv, sp, 1, 100000));
                              });
                 } else if (key == "admob") {
                     ReadAdMob(r, v, p, settings.admob);
                 } else if (key == "max") {
                     ReadMax(r, v, p, settings.max);
                 } else if (key == "consent") {
                     ReadConsent(r, v, p, settings.consent);
                 } else if (key == "firebase") {
                     ReadFirebase(r, v, p, settings.firebase);
                 } else if (key == "gameAnalytics") {
                     ReadGameAnalytics(r, v, p, settings.gameAnalytics);
                 } else {
                     // This is "headless". Its single accepted key is "watchToEnd", so the inner
                     // function need not look at the key.
                     r.Object(v, p, {"watchToEnd"},
                              [&](const std::string&, const json& hv, const std::string& hp) {
                                  settings.headless.watchToEnd = r.Bool(hv, hp);
                              });
                 }
             });
    return settings;
}

}  // namespace

// The AdMob formats state their value in paidMicros and pass 0 as revenue: 2500 micro-units are
// 0.0025 of the currency. The view formats pass a show duration of 0, as that field concerns
// full-screen ads. The app-open ad alone replaces the default expiry of 3600 seconds, with 4 *
// 3600 = 14400.
AdMobSimSettings::AdMobSimSettings()
    : banner(Format(0.4, 0, 2500, 0)),
      mrec(Format(0.4, 0, 4000, 0)),
      interstitial(Format(0.5, 5, 15000, 0)),
      rewarded(Format(0.5, 10, 30000, 0)),
      appOpen(Format(0.5, 5, 8000, 0, 4 * 3600)) {}

// The reverse of the AdMob defaults: the value goes into revenue, in US dollars, and paidMicros is
// 0.
MaxSimSettings::MaxSimSettings()
    : banner(Format(0.4, 0, 0, 0.0004)),
      mrec(Format(0.4, 0, 0, 0.0008)),
      interstitial(Format(0.5, 5, 0, 0.012)),
      rewarded(Format(0.5, 10, 0, 0.025)) {}

// Starts from the defaults and changes only what is set below, so the impression values, show
// durations, names, and the consent and Firebase sections stay as they are.
SimSettings RealisticSimSettings() {
    SimSettings s;
    s.eventLatency = 0.3;
    s.admob.initLatency = 2.5;
    s.max.initLatency = 4.0;
    // The values shared by all formats. The jitter is smaller than the latency in both calls
    // below, so the lower end of the range stays above zero.
    auto tune = [](AdFormatSettings& f, double fill, double latency, double jitter) {
        f.fillRate = fill;
        f.loadLatency = latency;
        f.loadJitter = jitter;
        f.faults.loadError = 0.03;
        f.faults.neverAnswer = 0.02;
    };
    // The banner-type views: a latency of 2.0 with a jitter of 1.5 gives loads of 0.5 to 3.5
    // seconds.
    for (AdFormatSettings* f : {&s.admob.banner, &s.admob.mrec, &s.max.banner, &s.max.mrec}) {
        tune(*f, 0.9, 2.0, 1.5);
        f->refreshInterval = 45;
    }
    // The full-screen formats: 3.5 with a jitter of 2.5 gives loads of 1 to 6 seconds. The expiry
    // of 900 also replaces the longer one that app-open ads have by default.
    for (AdFormatSettings* f : {&s.admob.interstitial, &s.admob.rewarded, &s.admob.appOpen,
                                &s.max.interstitial, &s.max.rewarded}) {
        tune(*f, 0.8, 3.5, 2.5);
        f->expiry = 900;  // a quarter of an hour: an ad loaded early in a long session expires
        f->faults.showFailure = 0.05;
        f->faults.paidAfterClose = 0.3;
        f->paidGap = 1.5;
    }
    // Must follow the loop above, which sets 0.8 for every full-screen format.
    s.admob.appOpen.fillRate = 0.7;
    // Only rewarded formats have a reward to delay; these two have also been through the
    // full-screen loop and keep its values.
    for (AdFormatSettings* f : {&s.admob.rewarded, &s.max.rewarded}) {
        f->faults.rewardAfterClose = 0.3;
        f->rewardGap = 1.0;
    }
    return s;
}

// Does not let a SettingsError or a JSON exception out: both become a result with no settings and
// a message.
SimSettingsResult ParseSimSettings(std::string_view text, std::string_view source) {
    json root;
    if (std::string error; !JsonText::Parse(text, root, error))
        return {std::nullopt, std::string(source) + ": " + error};
    try {
        return {Read(Reader(source), root), {}};
    } catch (const SettingsError& e) {
        // Reader has already put the source in front of this message; the other two error returns
        // add it themselves.
        return {std::nullopt, e.what()};
    } catch (const json::exception& e) {
        // Every read checks its type first; should one slip, it is still the file's fault.
        return {std::nullopt, std::string(source) + ": " + e.what()};
    }
}

// Reads the whole file into memory and leaves all checks of its content to ParseSimSettings, with
// the path as the source named in messages.
SimSettingsResult LoadSimSettings(const std::filesystem::path& file) {
    std::error_code ec;
    // Checked before opening, because on some platforms a folder opens as a stream and fails only
    // when read. With the error code this call does not throw; a missing file gives false and is
    // reported by the open below.
    if (std::filesystem::is_directory(file, ec))
        return {std::nullopt, file.string() + ": is a folder, not a simulator settings file"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, file.string() + ": cannot open the simulator settings file"};
    std::ostringstream text;
    // Inserting an empty file sets the fail bit of `text`, not the bad bit of `in`, so an empty
    // file goes on to the parser as empty text.
    text << in.rdbuf();
    if (in.bad())
        return {std::nullopt, file.string() + ": cannot read the simulator settings file"};
    return ParseSimSettings(text.str(), file.string());
}

}  // namespace lh::sdk::sim
