/*
 * Answers lookups, field reads and calls on a handful of Android classes without a Java machine.
 * FindClass and NewRef hand out numbered handles; the other entry points resolve them through
 * ClassNameOf or EntityOf, then match member names and argument types by hand. Toasts and the wifi
 * picker end in the presenters given to the constructor, log lines and the advertising id in files
 * under the data directory. Rejected calls throw JavaException with a Java exception name in the
 * text. m_mutex guards the handle tables, intent actions and cached id, while the log has its own
 * lock.
 */
#include "platform/java/AndroidEmulation.hpp"

#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/core/Log.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/JavaException.hpp"

namespace lh::java {

namespace {

constexpr std::string_view kToastClass = "android.widget.Toast";
constexpr std::string_view kIntentClass = "android.content.Intent";
constexpr std::string_view kWifiManagerClass = "android.net.wifi.WifiManager";
constexpr std::string_view kLoggerClass = "com.quillfern.device.QFMonetization";
constexpr std::int32_t kLengthShort = 0;  // Toast.LENGTH_SHORT
constexpr std::int32_t kLengthLong = 1;   // Toast.LENGTH_LONG
constexpr std::string_view kWifiService = "wifi";

// Builds the argument part of an error text: types separated by commas, or "()" when there are no
// arguments.
std::string Signature(const std::vector<JavaValue>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += JavaTypeName(args[i]);
    }
    return out + ")";
}

// Being noreturn lets functions that return a value end on this call once no branch has matched.
[[noreturn]] void ThrowNoSuchMethod(std::string_view cls, std::string_view method,
                                    const std::vector<JavaValue>& args, bool isStatic) {
    throw JavaException("java.lang.NoSuchMethodError: no " +
                        std::string(isStatic ? "static " : "") + "method " + std::string(method) +
                        Signature(args) + " in class " + std::string(cls));
}

// False for an index past the end, so a caller may test an argument before checking how many there
// are.
bool IsString(const std::vector<JavaValue>& args, std::size_t index) {
    return index < args.size() && std::holds_alternative<std::string>(args[index]);
}

// A Java null comes in two shapes, an empty variant or an ObjectRef that is null, and both must
// count.
bool IsNull(const JavaValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return true;
    const auto* ref = std::get_if<ObjectRef>(&value);
    return ref && ref->IsNull();
}

// Java's String.valueOf for a String argument that may be null.
std::string TextOrNull(const JavaValue& value) {
    // CallLogger admits only strings and nulls, so the fallback below stands for null alone.
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return "null";
}

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below one second, from the same clock reading as the seconds so
    // that both describe one instant: 12345 ms leaves 345.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> buffer{};
    std::strftime(buffer.data(), buffer.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    char tail[8];
    // Zero padding keeps the fraction three digits wide: 7 ms gives ".007Z", five characters plus
    // the terminator in a buffer of eight.
    std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(millis));
    return std::string(buffer.data()) + tail;
}

// Checks the shape only: 36 characters, dashes at the four fixed offsets, hex digits of either
// case elsewhere. The version bits that NewAdvertisingId sets are not tested.
bool IsAdvertisingId(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// A version-4 UUID, the form Android's advertising ids take.
std::string NewAdvertisingId() {
    std::random_device device;
    std::array<unsigned, 16> bytes{};
    for (auto& byte : bytes) byte = device() & 0xFFu;
    // Byte 6 carries the version in its high nibble and byte 8 the variant in its top two bits;
    // the other bits stay random. For example 0xA7 becomes 0x47 here, and 0xE5 becomes 0xA5 on the
    // next line.
    bytes[6] = (bytes[6] & 0x0Fu) | 0x40u;
    bytes[8] = (bytes[8] & 0x3Fu) | 0x80u;
    std::string out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes land at text offsets 8, 13, 18 and 23, where IsAdvertisingId
        // expects them; 32 digits and 4 dashes make its 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0Fu];
    }
    return out;
}

}  // namespace

// The activity, application and wifi manager are created once and kept as members, so they outlive
// the release of any reference to them, and repeated lookups reach the same entity.
AndroidEmulation::AndroidEmulation(std::filesystem::path dataDir, ToastPresenter& toasts,
                                   WifiPickerPresenter& wifiPicker)
    : m_dataDir(std::move(dataDir)),
      m_toasts(toasts),
      m_wifiPicker(wifiPicker),
      m_activity(std::make_shared<Entity>(Kind::Activity, kActivityClass)),
      m_application(std::make_shared<Entity>(Kind::Application, kApplicationClass)),
      m_wifiManager(std::make_shared<Entity>(Kind::WifiManager, kWifiManagerClass)) {}

// Each call makes a new handle, even for a name found before, and each needs its own ReleaseClass.
// An unknown name throws before an id is used up.
ClassRef AndroidEmulation::FindClass(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kKnown = {
        kPlayerClass, kToastClass, kIntentClass, kWifiManagerClass, kLoggerClass};
    bool known = false;
    for (auto k : kKnown) known = known || k == name;
    if (!known) throw JavaException("java.lang.ClassNotFoundException: " + std::string(name));
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_nextId++;
    m_classes.emplace(id, std::string(name));
    return ClassRef{id, std::string(name)};
}

// Resolves by id alone; the name inside the handle serves only the error text. A released handle
// therefore fails here, before any member is looked up.
std::string AndroidEmulation::ClassNameOf(const ClassRef& cls) const {
    std::lock_guard lock(m_mutex);
    auto it = m_classes.find(cls.id);
    if (it == m_classes.end()) {
        throw JavaException("java.lang.IllegalStateException: class handle " +
                            std::to_string(cls.id) + " (" + cls.name +
                            ") was released or never existed");
    }
    return it->second;
}

// Returns a shared pointer, so the entity stays alive for the running call even if another thread
// releases the reference meanwhile. Takes m_mutex, as NewRef does, so callers do not hold it.
std::shared_ptr<AndroidEmulation::Entity> AndroidEmulation::EntityOf(
    const ObjectRef& object) const {
    if (object.IsNull())
        throw JavaException("java.lang.NullPointerException: null object reference");
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(object.id);
    if (it == m_objects.end()) {
        throw JavaException("java.lang.IllegalStateException: reference " +
                            DescribeJavaValue(object) + " was released or never existed");
    }
    return it->second;
}

ObjectRef AndroidEmulation::NewRef(const std::shared_ptr<Entity>& entity) {
    std::lock_guard lock(m_mutex);
    // Classes and objects draw from one counter, so an id in one table never appears in the other.
    const std::uint64_t id = m_nextId++;
    m_objects.emplace(id, entity);
    return ObjectRef{id, entity->className};
}

// Null and non-object values give false, but a released reference throws from EntityOf, so the
// caller learns of the stale handle rather than of a missing method.
bool AndroidEmulation::IsContext(const JavaValue& value) const {
    const auto* ref = std::get_if<ObjectRef>(&value);
    if (!ref || ref->IsNull()) return false;
    const auto entity = EntityOf(*ref);
    return entity->kind == Kind::Activity || entity->kind == Kind::Application;
}

JavaValue AndroidEmulation::GetStaticField(const ClassRef& cls, std::string_view field) {
    const std::string name = ClassNameOf(cls);
    // Every read adds a reference to the one activity, and the caller has to release each of them.
    if (name == kPlayerClass && field == kCurrentActivityField) return NewRef(m_activity);
    if (name == kToastClass && field == "LENGTH_SHORT") return kLengthShort;
    if (name == kToastClass && field == "LENGTH_LONG") return kLengthLong;
    if (name == kWifiManagerClass && field == "ACTION_PICK_WIFI_NETWORK") {
        return std::string(kActionPickWifiNetwork);
    }
    throw JavaException("java.lang.NoSuchFieldError: no static field " + std::string(field) +
                        " in class " + name);
}

JavaValue AndroidEmulation::CallStatic(const ClassRef& cls, std::string_view method,
                                       const std::vector<JavaValue>& args) {
    const std::string name = ClassNameOf(cls);
    if (name == kToastClass && method == "makeText") {
        // Comes before the signature check because IsContext is false for null, which would report
        // a missing method instead of the null context.
        if (args.size() == 3 && IsNull(args[0])) {
            throw JavaException(
                "java.lang.NullPointerException: Toast.makeText with a null context");
        }
        if (args.size() != 3 || !IsContext(args[0]) || !IsString(args, 1) ||
            !std::holds_alternative<std::int32_t>(args[2])) {
            ThrowNoSuchMethod(name, method, args, true);
        }
        // Text and duration are set before NewRef publishes the toast and are not changed later,
        // which is why show reads them without the lock. Any duration other than kLengthLong
        // counts as short.
        auto toast = std::make_shared<Entity>(Kind::Toast, kToastClass);
        toast->text = std::get<std::string>(args[1]);
        toast->isLong = std::get<std::int32_t>(args[2]) == kLengthLong;
        return NewRef(toast);
    }
    if (name == kLoggerClass) return CallLogger(method, args);
    ThrowNoSuchMethod(name, method, args, true);
}

// Matches name and arguments together, so a known method with the wrong arguments ends in
// NoSuchMethodError like an unknown one. A null message is accepted and logged as "null".
JavaValue AndroidEmulation::CallLogger(std::string_view method,
                                       const std::vector<JavaValue>& args) {
    const bool oneText = args.size() == 1 && (IsString(args, 0) || IsNull(args[0]));
    if (oneText && method == "logMessage") {
        AppendKitLog("info", TextOrNull(args[0]));
        return std::monostate{};
    }
    if (oneText && method == "logWarning") {
        AppendKitLog("warning", TextOrNull(args[0]));
        return std::monostate{};
    }
    if (oneText && method == "logError") {
        AppendKitLog("error", TextOrNull(args[0]));
        return std::monostate{};
    }
    if (method == "getAdvertisingId" && args.size() == 1) {
        if (IsNull(args[0])) {
            throw JavaException(
                "java.lang.NullPointerException: getAdvertisingId with a null context");
        }
        if (IsContext(args[0])) return AdvertisingId();
    }
    ThrowNoSuchMethod(kLoggerClass, method, args, true);
}

// Dispatches on the kind of entity behind the reference. A branch that matches returns or throws;
// a break means the kind has no such method for these arguments and leads to the throw at the end.
JavaValue AndroidEmulation::Call(const ObjectRef& object, std::string_view method,
                                 const std::vector<JavaValue>& args) {
    const auto entity = EntityOf(object);
    switch (entity->kind) {
        case Kind::Activity:
        case Kind::Application:
            if (method == "getApplicationContext" && args.empty() &&
                entity->kind == Kind::Activity) {
                return NewRef(m_application);
            }
            if (method == "getSystemService" && IsString(args, 0) && args.size() == 1) {
                // Android answers an unknown service name with null.
                if (std::get<std::string>(args[0]) == kWifiService) return NewRef(m_wifiManager);
                return std::monostate{};
            }
            if (method == "startActivity" && args.size() == 1 && entity->kind == Kind::Activity) {
                if (IsNull(args[0])) {
                    throw JavaException(
                        "java.lang.NullPointerException: startActivity with a null intent");
                }
                // A non-object argument leaves intent empty and falls through to
                // NoSuchMethodError, as does an object of another kind.
                const auto* ref = std::get_if<ObjectRef>(&args[0]);
                const auto intent = ref ? EntityOf(*ref) : nullptr;
                if (intent && intent->kind == Kind::Intent) {
                    std::string action;
                    {
                        // setAction may change the text from another thread, so it is copied under
                        // the lock. The block ends the lock before the picker opens, so the
                        // presenter does not run while m_mutex is held.
                        std::lock_guard lock(m_mutex);
                        action = intent->text;
                    }
                    if (action != kActionPickWifiNetwork) {
                        throw JavaException(
                            "android.content.ActivityNotFoundException: No Activity found to "
                            "handle Intent { act=" +
                            action + " }");
                    }
                    m_wifiPicker.Open();
                    return std::monostate{};
                }
            }
            break;
        case Kind::Toast:
            if (method == "show" && args.empty()) {
                m_toasts.Show(entity->text, entity->isLong);
                return std::monostate{};
            }
            break;
        case Kind::Intent:
            if (method == "setAction" && args.size() == 1 &&
                (IsString(args, 0) || IsNull(args[0]))) {
                {
                    // The block ends the lock before NewRef below, which takes the same mutex.
                    std::lock_guard lock(m_mutex);
                    entity->text =
                        IsString(args, 0) ? std::get<std::string>(args[0]) : std::string();
                }
                return NewRef(entity);  // setAction returns the intent itself
            }
            break;
        case Kind::WifiManager: break;
    }
    ThrowNoSuchMethod(entity->className, method, args, false);
}

// Only an Intent without arguments can be constructed; its action is filled in later through
// setAction. Toasts come from makeText instead.
ObjectRef AndroidEmulation::NewObject(const ClassRef& cls, const std::vector<JavaValue>& args) {
    const std::string name = ClassNameOf(cls);
    if (name == kIntentClass && args.empty()) {
        return NewRef(std::make_shared<Entity>(Kind::Intent, kIntentClass));
    }
    throw JavaException("java.lang.NoSuchMethodError: no constructor " + name + Signature(args));
}

// The erase count tells whether the handle was still live, so a second release throws instead of
// passing unnoticed.
void AndroidEmulation::ReleaseClass(const ClassRef& cls) {
    std::lock_guard lock(m_mutex);
    if (m_classes.erase(cls.id) == 0) {
        throw JavaException("java.lang.IllegalStateException: class handle " +
                            std::to_string(cls.id) + " released twice");
    }
}

// Drops one reference, not the entity: others to the same entity stay valid, and it is destroyed
// once no reference, member or running call holds it.
void AndroidEmulation::ReleaseObject(const ObjectRef& object) {
    std::lock_guard lock(m_mutex);
    if (m_objects.erase(object.id) == 0) {
        throw JavaException("java.lang.IllegalStateException: reference " +
                            DescribeJavaValue(object) + " released twice");
    }
}

// Counts handles rather than entities, so two references to the activity count as two. It is 0
// once everything handed out has been released.
std::size_t AndroidEmulation::LiveReferenceCount() const {
    std::lock_guard lock(m_mutex);
    return m_classes.size() + m_objects.size();
}

std::string AndroidEmulation::AdvertisingId() {
    // Held through the file work as well, so two threads asking for the first time cannot create
    // different ids.
    std::lock_guard lock(m_mutex);
    if (!m_advertisingId.empty()) return m_advertisingId;
    const std::filesystem::path file = m_dataDir / kAdvertisingIdFile;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        std::string stored;
        std::getline(in, stored);
        // An id accepted here is kept across runs; a damaged or truncated line fails the check and
        // is replaced below.
        if (IsAdvertisingId(stored)) {
            m_advertisingId = stored;
            return m_advertisingId;
        }
        Log::Warning(file.string() + ": not an advertising id; a new one replaces it");
    }
    std::string fresh = NewAdvertisingId();
    std::filesystem::create_directories(m_dataDir, ec);
    // The id goes to a side file that is then renamed over the real one, so a failed write leaves
    // the old file as it was.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << fresh << '\n';
        // Flushing brings buffered write errors to light here; it also catches a directory or file
        // that could not be created, as the error code above is not checked.
        if (!out.flush()) {
            throw JavaException("java.io.IOException: cannot write " + temp.string());
        }
    }
    // Runs after the block has closed the stream, so the complete file is what gets moved.
    std::filesystem::rename(temp, file, ec);
    if (ec)
        throw JavaException("java.io.IOException: cannot write " + file.string() + ": " +
                            ec.message());
    // Cached only after the rename succeeded; after a failure the next call tries again with a new
    // id.
    m_advertisingId = fresh;
    return m_advertisingId;
}

// Opens, appends and closes the file for each line. Its own mutex keeps lines from different
// threads whole without holding up handle calls that wait for m_mutex.
void AndroidEmulation::AppendKitLog(std::string_view level, std::string_view message) {
    std::lock_guard lock(m_kitLogMutex);
    std::error_code ec;
    std::filesystem::create_directories(m_dataDir, ec);
    const std::filesystem::path file = m_dataDir / kKitLogFile;
    std::ofstream out(file, std::ios::app);
    out << UtcTimestamp() << " [" << level << "] " << message << '\n';
    // Android's logger never fails its caller; a line that cannot be written goes to the
    // engine's log instead.
    if (!out.flush()) {
        Log::Error(file.string() + ": cannot append; lost line: " + std::string(message));
    }
}

}  // namespace lh::java
