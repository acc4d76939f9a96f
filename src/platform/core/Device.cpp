/*
 * Answers the game's questions about the machine it runs on and passes its requests to the
 * platform. Links go through checks to a replaceable opener or a detached child process; language
 * comes from the environment, reachability from the network interfaces and memory from a text
 * file. Static parsing helpers hold the rules, so they work without touching the system. The
 * back-end pushes app state and screen size in through the Notify methods, which store the new
 * value before telling a listener. All random numbers come from one seeded generator, so the order
 * of calls determines the results.
 */
#include "platform/core/Device.hpp"

#include "platform/core/Log.hpp"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace lh {

namespace {

constexpr const char* kDefaultOpener = "xdg-open";
constexpr std::int64_t kKilobytesPerMegabyte = 1024;
constexpr double kRandomDivisor = 4294967295.0;  // largest mt19937 output, so 1 is reachable

struct LanguageCode {
    std::string_view code;  // ISO 639-1 (and the old codes some systems still use)
    std::string_view name;  // as the engine's language enum names it
};

// Codes must be lower case, since the lookup lowers its input before comparing. Several codes may
// share a name. Plain "zh" is answered before the table is searched.
constexpr std::array kLanguages{
    LanguageCode{"af", "Afrikaans"},     LanguageCode{"ar", "Arabic"},
    LanguageCode{"eu", "Basque"},        LanguageCode{"be", "Belarusian"},
    LanguageCode{"bg", "Bulgarian"},     LanguageCode{"ca", "Catalan"},
    LanguageCode{"zh", "Chinese"},       LanguageCode{"cs", "Czech"},
    LanguageCode{"da", "Danish"},        LanguageCode{"nl", "Dutch"},
    LanguageCode{"en", "English"},       LanguageCode{"et", "Estonian"},
    LanguageCode{"fo", "Faroese"},       LanguageCode{"fi", "Finnish"},
    LanguageCode{"fr", "French"},        LanguageCode{"de", "German"},
    LanguageCode{"el", "Greek"},         LanguageCode{"he", "Hebrew"},
    LanguageCode{"iw", "Hebrew"},        LanguageCode{"hi", "Hindi"},
    LanguageCode{"hu", "Hungarian"},     LanguageCode{"is", "Icelandic"},
    LanguageCode{"id", "Indonesian"},    LanguageCode{"in", "Indonesian"},
    LanguageCode{"it", "Italian"},       LanguageCode{"ja", "Japanese"},
    LanguageCode{"ko", "Korean"},        LanguageCode{"lv", "Latvian"},
    LanguageCode{"lt", "Lithuanian"},    LanguageCode{"no", "Norwegian"},
    LanguageCode{"nb", "Norwegian"},     LanguageCode{"nn", "Norwegian"},
    LanguageCode{"pl", "Polish"},        LanguageCode{"pt", "Portuguese"},
    LanguageCode{"ro", "Romanian"},      LanguageCode{"ru", "Russian"},
    LanguageCode{"sh", "SerboCroatian"}, LanguageCode{"sr", "SerboCroatian"},
    LanguageCode{"hr", "SerboCroatian"}, LanguageCode{"bs", "SerboCroatian"},
    LanguageCode{"sk", "Slovak"},        LanguageCode{"sl", "Slovenian"},
    LanguageCode{"es", "Spanish"},       LanguageCode{"sv", "Swedish"},
    LanguageCode{"th", "Thai"},          LanguageCode{"tr", "Turkish"},
    LanguageCode{"uk", "Ukrainian"},     LanguageCode{"vi", "Vietnamese"},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is required: tolower is undefined for the negative values a signed
    // char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Chinese is told apart by region or script: simplified on the mainland and in Singapore.
std::string_view ChineseVariant(std::string_view rest) {
    // The codeset and modifier are cut off first, so "TW.UTF-8" becomes "tw". A script with a
    // region, such as "Hant-HK", becomes "hant_hk" and matches on its first part, so the script
    // outweighs the region.
    std::string region = Lower(rest.substr(0, rest.find_first_of(".@")));
    std::replace(region.begin(), region.end(), '-', '_');
    for (std::string_view part : {"hans", "cn", "sg"})
        if (region == part || region.starts_with(std::string(part) + "_"))
            return "ChineseSimplified";
    for (std::string_view part : {"hant", "tw", "hk", "mo"})
        if (region == part || region.starts_with(std::string(part) + "_"))
            return "ChineseTraditional";
    return "Chinese";
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        // Without the cast, bytes of 0x80 and above could be negative and count as control
        // characters, which would refuse UTF-8 text.
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace

// m_settings is declared before m_random, so it is already filled when the seed is read from it.
Device::Device(DeviceSettings settings)
    : m_settings(std::move(settings)), m_random(m_settings.seed) {}

void Device::SetTargetFrameRate(int framesPerSecond) {
    m_targetFrameRate = framesPerSecond >= 1 ? framesPerSecond : kPlatformFrameRate;
}

void Device::SetSleepTimeout(int seconds) {
    // The two special values are negative, so they have to be let past the range test. A refused
    // value leaves the earlier timeout in place.
    if (seconds < 1 && seconds != kNeverSleep && seconds != kSystemSetting) {
        Log::Warning("sleep timeout " + std::to_string(seconds) +
                     " s refused: give seconds above 0, kNeverSleep or kSystemSetting");
        return;
    }
    m_sleepTimeout = seconds;
}

bool Device::OpenUrl(std::string_view url) {
    if (url.empty()) {
        Log::Warning("OpenUrl: empty address refused");
        return false;
    }
    // The empty case has returned above, which front() relies on. A NUL counts as a control
    // character; it would otherwise cut the argument short in the child. The log line stops at the
    // first NUL too.
    if (HasControlCharacter(url) || url.front() == '-') {
        Log::Warning("OpenUrl: address refused (control characters or a leading '-'): " +
                     std::string(url.substr(0, url.find('\0'))));
        return false;
    }
    if (m_urlOpener) return m_urlOpener(url);
    return SpawnDetached(kDefaultOpener, url);
}

void Device::SetUrlOpener(std::function<bool(std::string_view)> opener) {
    m_urlOpener = std::move(opener);
}

bool Device::SpawnDetached(const std::string& program, std::string_view argument) {
    // argv needs writable, NUL-terminated strings, which a string_view doesn't promise. These
    // copies must live until posix_spawnp returns.
    std::string programArg = program;
    std::string argumentArg(argument);
    char* argv[] = {programArg.data(), argumentArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child must not inherit the engine's blocked signals or an ignored SIGPIPE.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    // The signal mask and default set stored above take effect only when these flags are set.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(result)
    // below. Success means the child was started, not that it managed to open anything.
    int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        Log::Warning("cannot start " + program + ": " + std::strerror(result));
        return false;
    }
    // The opener may run for as long as the browser does; a thread of its own waits for it so
    // that no zombie is left and the caller never blocks.
    try {
        std::thread([pid] {
            int status = 0;
            // Retries when a signal interrupts the wait. The pid is captured by value because the
            // caller's frame may be gone by now.
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        Log::Warning("started " + program + " but cannot wait for it (" + e.what() +
                     "); it stays a zombie until the app ends");
    }
    // Still true when the waiting thread could not be created, because the child is already
    // running.
    return true;
}

std::string_view Device::SystemLanguage() const {
    // The first variable that is set and not empty decides, even if a later one names another
    // language: LC_ALL=C with LANG=de_DE gives "English".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
    }
    return LanguageFromLocale("");
}

std::string_view Device::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as "en-US"
    std::size_t end = locale.find_first_of("_-.@");
    // With no separator, `end` is npos and substr keeps the whole text. "pt_BR.UTF-8" yields "pt",
    // and "C.UTF-8" yields "c", which counts as English.
    std::string code = Lower(locale.substr(0, end));
    if (code.empty() || code == "c" || code == "posix") return "English";
    if (code == "zh") {
        // Only '_' or '-' introduces a region, so "zh.UTF-8" stays plain "Chinese". The npos test
        // comes first to guard the indexing.
        bool hasRegion =
            end != std::string_view::npos && (locale[end] == '_' || locale[end] == '-');
        return hasRegion ? ChineseVariant(locale.substr(end + 1)) : "Chinese";
    }
    for (const LanguageCode& language : kLanguages)
        if (language.code == code) return language.name;
    return "Unknown";
}

NetworkReachability Device::InternetReachability() const {
    // Tests whether an override is present, not its value: one holding false must still skip the
    // probe.
    if (m_settings.internetOverride) {
        return *m_settings.internetOverride ? NetworkReachability::ReachableViaLocalAreaNetwork
                                            : NetworkReachability::NotReachable;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        Log::Warning(std::string("cannot list the network interfaces: ") + std::strerror(errno) +
                     "; the internet counts as not reachable");
        return NetworkReachability::NotReachable;
    }
    bool usable = false;
    // The list has an entry per address, so one interface may appear several times; an entry
    // without an address has a null ifa_addr. The loop ends at the first usable one without
    // returning, so the list is freed below in either case.
    for (ifaddrs* it = interfaces; it != nullptr && !usable; it = it->ifa_next) {
        if (it->ifa_addr == nullptr) continue;
        usable = IsUsableInterface(it->ifa_flags, it->ifa_addr->sa_family);
    }
    freeifaddrs(interfaces);
    return usable ? NetworkReachability::ReachableViaLocalAreaNetwork
                  : NetworkReachability::NotReachable;
}

bool Device::IsUsableInterface(unsigned flags, int family) {
    constexpr unsigned kUpAndRunning = IFF_UP | IFF_RUNNING;
    // An interface without an IP address (only its link-layer entry) carries no traffic.
    bool hasIpAddress = family == AF_INET || family == AF_INET6;
    // Both flags must be set, hence the comparison with the full mask: an interface that is up but
    // not running fails.
    return (flags & kUpAndRunning) == kUpAndRunning && (flags & IFF_LOOPBACK) == 0 && hasIpAddress;
}

int Device::SystemMemoryMB() const {
    // A failed read is stored as 0 as well, so neither the read nor its warning is repeated.
    if (m_memoryMB) return *m_memoryMB;
    std::ifstream file(m_settings.meminfoPath);
    std::stringstream text;
    text << file.rdbuf();
    std::optional<std::int64_t> kilobytes = file ? ParseMemTotalKB(text.str()) : std::nullopt;
    if (!kilobytes) {
        Log::Warning("cannot read the system memory size (MemTotal) from " +
                     m_settings.meminfoPath.string() + "; it counts as 0 MB");
        m_memoryMB = 0;
        return 0;
    }
    // Division rounds down, so 2047 kB counts as 1 MB. The result is capped before the cast
    // because the 64-bit value may not fit an int.
    std::int64_t megabytes = *kilobytes / kKilobytesPerMegabyte;
    m_memoryMB =
        static_cast<int>(std::min<std::int64_t>(megabytes, std::numeric_limits<int>::max()));
    return *m_memoryMB;
}

std::optional<std::int64_t> Device::ParseMemTotalKB(std::string_view meminfo) {
    constexpr std::string_view kField = "MemTotal:";
    std::size_t lineStart = 0;
    while (lineStart < meminfo.size()) {
        std::size_t lineEnd = meminfo.find('\n', lineStart);
        // On a last line without a newline, lineEnd is npos and the length becomes huge; substr
        // trims it to what is left, and the next statement ends the loop.
        std::string_view line = meminfo.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd == std::string_view::npos ? meminfo.size() : lineEnd + 1;
        if (!line.starts_with(kField)) continue;

        std::string_view rest = line.substr(kField.size());
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        // Requiring a digit rejects a minus sign, which from_chars would accept for a signed type.
        if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest.front()))) return {};
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // A number too large for 64 bits lands here and counts as malformed.
        if (error != std::errc()) return {};
        // `end` points just past the digits. For "16315392 kB\r" the unit starts as " kB\r" and is
        // trimmed to "kB" before the exact comparison.
        std::string_view unit(end, rest.data() + rest.size() - end);
        unit.remove_prefix(std::min(unit.find_first_not_of(" \t"), unit.size()));
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
        if (unit != "kB") return {};
        return value;
    }
    return {};
}

void Device::Vibrate() {
    // Counted even when no vibrator is set.
    ++m_vibrateCount;
    if (m_vibrator) m_vibrator();
}

int Device::RandomRange(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns without drawing, so the random sequence doesn't advance.
    // Past this test, maxExclusive - 1 can't overflow or fall below the minimum: (0, 3) gives 0, 1
    // or 2.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_random);
}

float Device::RandomRange(float minInclusive, float maxInclusive) {
    // Reversed bounds work too: from 5 to 2 with a random value of 0.5 gives 3.5. The clamp sorts
    // the bounds because std::clamp needs the lower one first.
    float value = minInclusive + (maxInclusive - minInclusive) * RandomValue();
    // Rounding of the product must not step past the bounds.
    return std::clamp(value, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

float Device::RandomValue() {
    // Divides in double because a float can't hold every 32-bit output exactly. Each call takes
    // one output from the generator.
    return static_cast<float>(static_cast<double>(m_random()) / kRandomDivisor);
}

void Device::NotifyAppState(bool foreground) {
    // Repeated reports of the same state stop here, so the count below rises once per stay in the
    // background.
    if (foreground == m_foreground) return;
    m_foreground = foreground;
    if (!foreground) ++m_backgroundCount;
    if (m_appStateListener) m_appStateListener(foreground);
}

void Device::NotifyScreenSize(int width, int height) {
    if (width < 1 || height < 1) return;
    // The stored size starts at 0 x 0, so the first valid report counts as a change. The new size
    // is stored before the listener runs, so a nested report of the same size ends here.
    if (width == m_screenWidthDp && height == m_screenHeightDp) return;
    m_screenWidthDp = width;
    m_screenHeightDp = height;
    if (m_screenSizeListener) m_screenSizeListener(width, height);
}

}  // namespace lh
