// The desktop emulation of the Android classes the kit calls, driven through the bridge's own
// handles exactly as the kit drives them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/java/JavaClass.hpp"
#include "platform/java/JavaException.hpp"

namespace lh::java {
namespace {

// A file that cannot be opened gives an empty vector, so a missing log shows up as a failed size
// check in the caller. A final newline adds no extra entry.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test a fresh emulation over a directory of its own and puts the earlier runtime back
// afterwards. The presenters stand before m_runtime because the emulation reports to them: members
// are destroyed in reverse order, so the fixture lets go of the emulation first.
class AndroidEmulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        // The random suffix keeps test processes that run side by side from sharing one kit.log or
        // advertising_id.
        m_dir = std::filesystem::temp_directory_path() / ("lh-java-" + std::to_string(device()));
        std::filesystem::create_directories(m_dir);
        m_runtime = std::make_shared<AndroidEmulation>(m_dir, m_toasts, m_picker);
        // Install hands back the runtime it replaces, which TearDown needs to restore.
        m_previous = JavaRuntime::Install(m_runtime);
    }
    void TearDown() override {
        // The emulation is uninstalled before its directory goes, so nothing reached through the
        // installed runtime can use deleted files.
        JavaRuntime::Install(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    // The kit's toast: activity from the player class, duration field, makeText, show.
    void ShowToast(const std::string& text, bool isLong) {
        JavaClass toast("android.widget.Toast");
        JavaObject activity = JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField);
        // The duration is read through the bridge rather than written as a constant, so the
        // emulation has to serve both fields.
        const int duration = toast.GetStatic<int>(isLong ? "LENGTH_LONG" : "LENGTH_SHORT");
        JavaObject shown = toast.CallStatic<JavaObject>("makeText", activity, text, duration);
        // The three wrappers release their references when this method returns, which the
        // reference count in the toast test relies on.
        shown.Call("show");
    }

    std::filesystem::path m_dir;
    HeadlessToastPresenter m_toasts;
    HeadlessWifiPickerPresenter m_picker;
    std::shared_ptr<AndroidEmulation> m_runtime;
    std::shared_ptr<JavaRuntime> m_previous;
};

TEST_F(AndroidEmulationTest, ToastSequenceShowsTheTextWithItsLengthAndReleasesEveryReference) {
    ShowToast("No Internet Connection!", false);
    ShowToast("Sorry, No Internet Connection!", true);

    // The flag is true for a toast made with LENGTH_LONG and false for LENGTH_SHORT.
    const std::vector<HeadlessToastPresenter::Shown> expected = {
        {"No Internet Connection!", false}, {"Sorry, No Internet Connection!", true}};
    EXPECT_EQ(m_toasts.ShownToasts(), expected);
    // ShowToast's wrappers are gone by now, so a count above zero would mean that a class or
    // object reference outlived its owner.
    EXPECT_EQ(m_runtime->LiveReferenceCount(), 0u);
}

TEST_F(AndroidEmulationTest, WifiPickerOpensThroughThePickNetworkIntentOnly) {
    JavaObject activity = JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField);
    JavaObject context = activity.Call<JavaObject>("getApplicationContext");
    JavaClass wifiManager("android.net.wifi.WifiManager");
    JavaObject service = context.Call<JavaObject>("getSystemService", "wifi");
    EXPECT_EQ(service.ClassName(), "android.net.wifi.WifiManager");
    // An unknown service is answered with a null object, not with an exception as an unknown class
    // is.
    EXPECT_TRUE(context.Call<JavaObject>("getSystemService", "no-such-service").IsNull());

    JavaObject intent = JavaObject::New("android.content.Intent");
    // The action comes from the static field, so the test holds whatever string the emulation uses
    // for it.
    intent.Call("setAction", wifiManager.GetStatic<std::string>("ACTION_PICK_WIFI_NETWORK"));
    activity.Call("startActivity", intent);
    EXPECT_EQ(m_picker.OpenCount(), 1);

    JavaObject other = JavaObject::New("android.content.Intent");
    other.Call("setAction", "android.settings.SETTINGS");
    try {
        activity.Call("startActivity", other);
        // FAIL returns from the test without throwing a JavaException, so the handler below does
        // not swallow it.
        FAIL() << "an intent nobody handles must throw";
    } catch (const JavaException& e) {
        EXPECT_NE(std::string(e.what()).find("ActivityNotFoundException"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("android.settings.SETTINGS"), std::string::npos)
            << e.what();
    }
    // Still 1 from the first intent: the refused one must not have reached the picker.
    EXPECT_EQ(m_picker.OpenCount(), 1);
}

TEST_F(AndroidEmulationTest, EveryOtherClassOrMemberIsAJavaExceptionThatNamesIt) {
    // One failing bridge call, with the pieces of text that must all occur in the exception's
    // message, in whatever order.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> fragments;
    };
    const std::vector<Case> cases = {
        {"unknown class",
         [] { JavaClass("android.os.Vibrator"); },
         {"ClassNotFoundException", "android.os.Vibrator"}},
        {"unknown static field",
         [] { JavaClass("android.widget.Toast").GetStatic<int>("LENGTH_MEDIUM"); },
         {"NoSuchFieldError", "LENGTH_MEDIUM", "android.widget.Toast"}},
        {"static method with wrong arguments",
         [] { JavaClass("android.widget.Toast").CallStatic<JavaObject>("makeText", "text", 0); },
         {"NoSuchMethodError", "makeText(String, int)"}},
        {"unknown instance method",
         [] {
             // The activity is a temporary here, so its reference is released while the exception
             // unwinds.
             JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField).Call("finish");
         },
         {"NoSuchMethodError", "finish()", "android.app.Activity"}},
        {"constructor with arguments",
         [] { JavaObject::New("android.content.Intent", "action"); },
         {"NoSuchMethodError", "android.content.Intent(String)"}},
        {"logger method the maker's class lacks",
         [] { JavaClass("com.quillfern.device.QFMonetization").CallStatic("logDebug", "x"); },
         {"NoSuchMethodError", "logDebug"}},
        {"result of another type",
         [] { JavaClass("android.widget.Toast").GetStatic<std::string>("LENGTH_LONG"); },
         {"ClassCastException", "LENGTH_LONG", "int"}},
        {"call on null", [] { JavaObject().Call("show"); }, {"NullPointerException", "show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // ADD_FAILURE records the miss and carries on, so one case that does not throw cannot
            // hide the cases after it.
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            for (const auto& fragment : c.fragments) {
                EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
            }
        }
    }
    // Checked once after the whole table: a failing call must not leave behind the class or object
    // references made on the way to it.
    EXPECT_EQ(m_runtime->LiveReferenceCount(), 0u);
}

TEST_F(AndroidEmulationTest, ReleasedHandlesAndMissingRuntimeFail) {
    JavaObject activity = JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField);
    // A copy of the raw reference, taken before Release so that the test still has something to
    // present to the runtime afterwards.
    const ObjectRef stale = activity.Ref();
    activity.Release();
    // Goes to the runtime directly because the wrapper has given up its reference; the runtime
    // itself must refuse the stale one.
    EXPECT_THROW(m_runtime->Call(stale, "getApplicationContext", {}), JavaException);

    JavaClass toast("android.widget.Toast");
    toast.Release();
    EXPECT_THROW(toast.GetStatic<int>("LENGTH_SHORT"), JavaException);

    // With no runtime installed even finding a class must throw. TearDown installs m_previous, so
    // this state ends with the test.
    JavaRuntime::Install(nullptr);
    EXPECT_THROW(JavaClass("android.widget.Toast"), JavaException);
}

TEST_F(AndroidEmulationTest, LoggerAppendsEveryLineToKitLogWithItsLevelInOrder) {
    JavaClass logger("com.quillfern.device.QFMonetization");
    logger.CallStatic("logMessage", "Fetching Consent");
    logger.CallStatic("logWarning", "careful");
    logger.CallStatic("logError", "broken");
    // An empty message must still produce a line of its own, which makes four lines in total.
    logger.CallStatic("logMessage", "");

    const auto lines = ReadLines(m_dir / "kit.log");
    ASSERT_EQ(lines.size(), 4u);
    // Only the end of each line is compared, since what comes before the level is not fixed by
    // this test.
    EXPECT_TRUE(lines[0].ends_with(" [info] Fetching Consent")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" [warning] careful")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" [error] broken")) << lines[2];
    // The space after the level stays even when the message is empty.
    EXPECT_TRUE(lines[3].ends_with(" [info] ")) << lines[3];
}

TEST_F(AndroidEmulationTest, LoggerLinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread finds the class for itself, so lookups and releases run concurrently as
            // well as the log calls.
            JavaClass logger("com.quillfern.device.QFMonetization");
            for (int i = 0; i < kLines; ++i) {
                logger.CallStatic("logMessage",
                                  "thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto lines = ReadLines(m_dir / "kit.log");
    // 4 threads with 50 lines each make 200; a lost line or a stray line break changes the count.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) {
        int next = 0;  // each thread's own lines keep their order
        for (const auto& line : lines) {
            // Picks out one thread's lines. Whatever follows the prefix must be exactly the next
            // number, so two messages run together on one line fail the comparison.
            const std::string prefix = "[info] thread " + std::to_string(t) + " line ";
            const auto at = line.find(prefix);
            if (at == std::string::npos) continue;
            EXPECT_EQ(line.substr(at + prefix.size()), std::to_string(next)) << line;
            ++next;
        }
        // Catches lines that were damaged before or inside the prefix and therefore skipped by the
        // search above.
        EXPECT_EQ(next, kLines);
    }
}

TEST_F(AndroidEmulationTest, AdvertisingIdIsStableAcrossRunsAndReplacesADamagedFile) {
    // Takes the runtime as an argument so that emulations which are not installed can be asked as
    // well.
    auto idOf = [](const std::shared_ptr<JavaRuntime>& runtime) {
        JavaObject activity =
            JavaClass(runtime, kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField);
        return JavaClass(runtime, "com.quillfern.device.QFMonetization")
            .CallStatic<std::optional<std::string>>("getAdvertisingId", activity);
    };
    const auto first = idOf(m_runtime);
    ASSERT_TRUE(first.has_value());
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first->size(), 36u);
    // The version digit opens the third group: 8 digits, a hyphen, 4 digits and a hyphen put it at
    // index 14.
    EXPECT_EQ(first->at(14), '4');  // a version-4 UUID, as Android's ids are

    // A second emulation over the same directory plays the next launch; the two share only the
    // files and the presenters.
    auto nextRun = std::make_shared<AndroidEmulation>(m_dir, m_toasts, m_picker);
    EXPECT_EQ(idOf(nextRun), first);

    // The temporary stream truncates the file and closes at the end of the statement, so the
    // damaged text is on disk before the next emulation starts.
    std::ofstream(m_dir / "advertising_id") << "not an id\n";
    // Capturing begins before the emulation is built, so the report is caught whether the file is
    // read on construction or on request.
    LogCapture capture;
    auto damagedRun = std::make_shared<AndroidEmulation>(m_dir, m_toasts, m_picker);
    const auto replaced = idOf(damagedRun);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->size(), 36u);
    EXPECT_NE(replaced, first);
    EXPECT_TRUE(capture.Contains("advertising_id")) << "the damaged file is reported";
    // One more run must return the replacement, which shows that it was written back and not just
    // held in memory.
    EXPECT_EQ(idOf(std::make_shared<AndroidEmulation>(m_dir, m_toasts, m_picker)), replaced);

    // A null activity combined with a plain string result must end in a JavaException; the calls
    // above ask for an optional instead.
    EXPECT_THROW(JavaClass("com.quillfern.device.QFMonetization")
                     .CallStatic<std::string>("getAdvertisingId", nullptr),
                 JavaException);
}

}  // namespace
}  // namespace lh::java
