/*
 * Tests Device by controlling what it reads from the system and recording what it hands back.
 * Environment variables, a meminfo file, fixed seeds, callbacks and a small xdg-open script
 * replace the real surroundings, while static functions are tested directly on tables of input and
 * expected result. The helpers ScopedEnv and TempDir undo their changes when they go out of scope,
 * so later tests find the process and the disk as before. Tests that expect warnings use the
 * DeviceTest fixture to silence the console and a LogCapture to count messages; a capture has to
 * exist before the call it observes.
 */
#include "platform/core/Device.hpp"

#include "platform/core/Log.hpp"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lh {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the variable changes, because setenv and unsetenv may
        // invalidate the pointer getenv returned. A variable that was not set leaves m_old empty,
        // which is different from one set to "".
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            // The last argument, 1, lets setenv replace an existing value.
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back the old value, or unsets the variable if there was none. Objects for the same name
    // must end in the reverse order of their creation, as nested scopes do.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A new folder that is deleted with its contents when the object ends. Anything that uses its
// files has to finish before that.
class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
        // string and `pattern` then holds the real path. If it fails, m_path stays empty.
        std::string pattern = (fs::temp_directory_path() / "ledgehop-device-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

  private:
    fs::path m_path;
};

// Reads the whole file, line breaks included. A file that cannot be opened gives an empty string,
// just like an empty file.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) for a condition that another process brings about.
template <class Condition>
bool WaitFor(Condition condition) {
    // 1000 rounds of 10 ms give the other process at least ten seconds before the wait fails.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check catches a condition that came true during the final sleep.
    return condition();
}

class DeviceTest : public ::testing::Test {
  protected:
    // The console switch is static and so shared by all tests in the process. TearDown turns it on
    // again, and GoogleTest runs that even after a failed assertion.
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }
};

// The cases cover upper and lower case, `_` and `-` as separators, and encoding or `@` suffixes.
// An empty, C or POSIX locale means English, while a language without a name gives Unknown. For
// Chinese the region or script decides: CN and SG are simplified, TW and Hant traditional, and a
// bare "zh" stays plain Chinese.
TEST(LanguageFromLocale, NamesTheLanguageOfTheLocale) {
    const std::map<std::string, std::string> cases = {
        {"de_DE.UTF-8", "German"},
        {"en_US", "English"},
        {"C", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"C.UTF-8", "English"},
        {"fr", "French"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"en-GB", "English"},
        {"JA_jp.eucJP", "Japanese"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hr_HR", "SerboCroatian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"he_IL", "Hebrew"},
        {"iw_IL", "Hebrew"},
        {"id_ID", "Indonesian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh-Hant-HK", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"uk_UA.KOI8-U", "Ukrainian"},
        {"eo", "Unknown"},
        {"tlh_XX", "Unknown"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Device::LanguageFromLocale(locale), language) << locale;
}

// A null pointer unsets the variable and "" sets it to nothing; both must be passed over. In the
// second case LC_ALL is empty, so de_DE from LC_MESSAGES wins over es_ES from LANG.
TEST(SystemLanguage, TakesLcAllThenLcMessagesThenLang) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"fr_FR.UTF-8", "de_DE", "es_ES", "French"},
                                           {"", "de_DE", "es_ES", "German"},
                                           {nullptr, nullptr, "es_ES.UTF-8", "Spanish"},
                                           {nullptr, "", "", "English"},
                                           {nullptr, nullptr, nullptr, "English"}}) {
        // The three objects live for one round of the loop, so each case starts from the original
        // environment.
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Device().SystemLanguage(), c.expected) << c.expected;
    }
}

// The label must start its line, so SwapMemTotal does not count, and a whole number followed by
// the unit kB is required. The line may stand anywhere in the text and may end without a line
// break. Everything else gives nullopt, not zero.
TEST(MemTotal, ParsesTheKilobytesOfTheMemTotalLine) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"MemTotal:       32817532 kB\nMemFree:         1234 kB\n", 32817532},
        {"MemFree:         1234 kB\nMemTotal: 3891200 kB", 3891200},
        {"MemTotal:\t2048 kB\r\n", 2048},
        {"MemFree:         1234 kB\n", std::nullopt},
        {"MemTotal:  lots kB\n", std::nullopt},
        {"MemTotal:  -5 kB\n", std::nullopt},
        {"MemTotal:  2048\n", std::nullopt},
        {"MemTotal:  2048 MB\n", std::nullopt},
        {"SwapMemTotal: 2048 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Device::ParseMemTotalKB(text), expected) << text;
}

TEST_F(DeviceTest, SystemMemoryIsMemTotalInMegabytesOrZeroWithOneWarning) {
    TempDir dir;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Device reads it.
    std::ofstream(dir.Path() / "meminfo") << "MemTotal:        3891200 kB\nMemFree: 1 kB\n";
    DeviceSettings settings;
    settings.meminfoPath = dir.Path() / "meminfo";
    // 3891200 kB / 1024 = 3800 MB.
    EXPECT_EQ(Device(settings).SystemMemoryMB(), 3800);

    settings.meminfoPath = dir.Path() / "missing";
    // One object answers both calls below, because the test is that a repeated failure is not
    // logged again.
    Device unreadable(settings);
    LogCapture capture;
    EXPECT_EQ(unreadable.SystemMemoryMB(), 0);
    EXPECT_EQ(unreadable.SystemMemoryMB(), 0);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains((dir.Path() / "missing").string()));

    EXPECT_GT(Device().SystemMemoryMB(), 0);  // this machine's /proc/meminfo
}

TEST(Random, SameSeedGivesTheSameSequence) {
    DeviceSettings settings;
    settings.seed = 2024;
    Device first(settings);
    Device second(settings);
    std::vector<float> firstDraws;
    // Whole and fractional draws take turns, so the two devices must agree on how far each kind of
    // draw moves the generator.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(first.RandomRange(0, 1000), second.RandomRange(0, 1000));
        float value = first.RandomValue();
        ASSERT_EQ(value, second.RandomValue());
        firstDraws.push_back(value);
    }
    // Seeding again restarts the sequence: after 200 rounds the next draw equals the first draw of
    // a new device with seed 2024.
    first.Seed(2024);
    EXPECT_EQ(first.RandomRange(0, 1000), Device(settings).RandomRange(0, 1000));
    settings.seed = 2025;
    Device other(settings);
    int same = 0;
    for (int i = 0; i < 200; ++i) same += other.RandomValue() == firstDraws[i] ? 1 : 0;
    // Different sequences may still agree by chance, so a few equal values are allowed.
    EXPECT_LT(same, 5);
}

// The whole-number range leaves out its upper bound, so (1, 15) gives 1 to 14. The float range and
// RandomValue may reach theirs.
TEST(Random, RangesStayInsideTheirBounds) {
    Device device;
    std::set<int> hands;
    for (int i = 0; i < 5000; ++i) {
        int hand = device.RandomRange(1, 15);
        ASSERT_GE(hand, 1);
        ASSERT_LE(hand, 14);
        hands.insert(hand);
        float speed = device.RandomRange(2.0f, 3.0f);
        ASSERT_GE(speed, 2.0f);
        ASSERT_LE(speed, 3.0f);
        float value = device.RandomValue();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        // The width of this range is 4294967295, too large for an int, so subtracting the bounds
        // as ints would overflow.
        int wide = device.RandomRange(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
    // With 5000 draws over 14 values, a missing value points to a wrong range, not to bad luck.
    EXPECT_EQ(hands.size(), 14u);  // every hand from 1 to 14 can come up
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(device.RandomRange(5, 5), 5);
    EXPECT_EQ(device.RandomRange(5, 3), 5);
    EXPECT_EQ(device.RandomRange(4.0f, 4.0f), 4.0f);
}

TEST_F(DeviceTest, OpenUrlRefusesAddressesThatAreEmptyOrCouldBeMisread) {
    Device device;
    int calls = 0;
    // The opener counts the call and answers true, so an address that slipped through would show
    // in the count.
    device.SetUrlOpener([&](std::string_view) { return ++calls, true; });
    // A leading dash could be read as an option by the opener. The last address is built with its
    // length, 11, because otherwise the string would end at the zero byte.
    for (std::string url : {std::string(), std::string("--help"), std::string("https://a\nb"),
                            std::string("https://a\0b", 11)}) {
        LogCapture capture;
        EXPECT_FALSE(device.OpenUrl(url));
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(DeviceTest, OpenUrlHandsTheAddressToTheOpenerAndReportsItsAnswer) {
    Device device;
    std::vector<std::string> opened;
    bool answer = true;
    // The view is copied into a string, as it need not stay valid after the call. `answer` is
    // captured by reference, so changing it below changes what the opener reports.
    device.SetUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return answer;
    });
    EXPECT_TRUE(device.OpenUrl("market://details?id=" + device.PackageIdentifier()));
    answer = false;
    EXPECT_FALSE(device.OpenUrl("https://example.com/policy"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.ledgehop.game",
                                                "https://example.com/policy"}));
}

// The default opener is `xdg-open` found on PATH; a stand-in records what it was given.
TEST_F(DeviceTest, DefaultOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    TempDir dir;
    const fs::path out = dir.Path() / "args";
    const fs::path marker = dir.Path() / "shell-ran";
    const fs::path script = dir.Path() / "xdg-open";
    // The script records its process id, its argument count and its first argument. It writes to a
    // .tmp file and renames it at the end, so once `out` exists it is complete.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ echo $$; echo $#; printf '%s' \"$1\"; } > '" << out.string()
                          << ".tmp'\n"
                          << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    // A newly written file is not executable, and it could not be started as a program without
    // this.
    fs::permissions(script, fs::perms::owner_all);
    // The test folder comes first, so its xdg-open is found before an installed one. The other
    // folders let the script find mv.
    ScopedEnv path("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str());

    // If a shell ever read this address, the `;`, `&&`, `|` and substitutions would run commands
    // and create the marker file.
    const std::string url = "https://example.com/a b?x=1; touch " + marker.string() +
                            " && echo $(id) `id` | cat > " + marker.string() + " &";
    Device device;
    EXPECT_TRUE(device.OpenUrl(url));
    // The script runs in another process, so its result may come after OpenUrl has returned. The
    // lines below need the file, hence the assertion.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(out); }));
    std::istringstream lines(ReadText(out));
    std::string pid, count, argument;
    std::getline(lines, pid);
    std::getline(lines, count);
    // Reading up to a zero byte takes the rest of the file, so a line break inside the argument
    // would show too.
    std::getline(lines, argument, '\0');
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(fs::exists(marker));
    // The opener ended and was reaped: no zombie stays behind.
    EXPECT_TRUE(WaitFor([&] { return !fs::exists("/proc/" + pid); })) << "pid " << pid;
}

TEST_F(DeviceTest, OpenerThatCannotBeStartedIsAWarningAndFalse) {
    TempDir dir;
    ScopedEnv path("PATH", dir.Path().c_str());  // no xdg-open anywhere
    LogCapture capture;
    EXPECT_FALSE(Device().OpenUrl("https://example.com"));
    EXPECT_TRUE(capture.Contains("cannot start xdg-open"));
    // A failed start is reported to the caller for a full path as well, without a search of PATH.
    EXPECT_FALSE(Device::SpawnDetached((dir.Path() / "nothing").string(), "x"));
}

// The override can come from the settings or from the setter, and the later value counts. True is
// reported as a local area network, false as not reachable.
TEST(InternetReachability, OverrideWinsOverTheProbe) {
    DeviceSettings settings;
    settings.internetOverride = false;
    Device device(settings);
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::NotReachable);
    device.SetInternetOverride(true);
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

// Both IFF_UP and IFF_RUNNING are required, and extra flags such as IFF_BROADCAST do no harm.
// AF_PACKET marks a link-layer entry, which carries no IP address.
TEST(InternetReachability, OnlyAnUpRunningNonLoopbackInterfaceWithAnAddressCounts) {
    struct Case {
        unsigned flags;
        int family;
        bool usable;
    };
    for (const Case& c : std::vector<Case>{{IFF_UP | IFF_RUNNING, AF_INET, true},
                                           {IFF_UP | IFF_RUNNING | IFF_BROADCAST, AF_INET6, true},
                                           {IFF_UP, AF_INET, false},
                                           {IFF_RUNNING, AF_INET, false},
                                           {IFF_UP | IFF_RUNNING | IFF_LOOPBACK, AF_INET, false},
                                           {IFF_UP | IFF_RUNNING, AF_PACKET, false}}) {
        EXPECT_EQ(Device::IsUsableInterface(c.flags, c.family), c.usable)
            << "flags " << c.flags << " family " << c.family;
    }
}

TEST(Vibrate, CallsTheVibratorAndCountsEveryCall) {
    Device device;
    device.Vibrate();  // no vibrator yet: only counted
    int rumbles = 0;
    device.SetVibrator([&] { ++rumbles; });
    device.Vibrate();
    device.Vibrate();
    // The first call came before the vibrator was set, so two calls reach it while three are
    // counted.
    EXPECT_EQ(rumbles, 2);
    EXPECT_EQ(device.VibrateCount(), 3);
}

TEST_F(DeviceTest, MeaninglessFrameRatesAndSleepTimeoutsAreNotKept) {
    Device device;
    EXPECT_EQ(device.TargetFrameRate(), 60);
    // Zero selects the platform's rate instead of keeping the earlier one; a refused sleep timeout
    // below keeps the earlier value.
    device.SetTargetFrameRate(0);
    EXPECT_EQ(device.TargetFrameRate(), Device::kPlatformFrameRate);
    device.SetTargetFrameRate(30);
    EXPECT_EQ(device.TargetFrameRate(), 30);

    device.SetSleepTimeout(Device::kNeverSleep);
    // The capture starts after the valid call, so the two warnings belong to 0 and -3.
    LogCapture capture;
    device.SetSleepTimeout(0);
    device.SetSleepTimeout(-3);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
    EXPECT_EQ(device.SleepTimeout(), Device::kNeverSleep);
}

}  // namespace
}  // namespace lh
