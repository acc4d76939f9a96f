// Toasts through the Java bridge: the calls a toast makes, and that nothing a toast meets ever
// reaches its caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsTestSupport.hpp"
#include "ads/JavaBridgeTestSupport.hpp"
#include "ads/MobileToast.hpp"
#include "platform/core/Log.hpp"
#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"

namespace lh {
namespace {

using java::JavaCallKind;
using java::RecordedJavaCall;

// Runs MobileToast::Show against a recording Java runtime and compares the bridge calls it makes,
// then runs it over the desktop emulation and looks at the toasts presented. ScriptAndroid
// supplies the answers a toast needs to get as far as showing; a test that skips it meets a null
// activity. The fixture swaps the runtime in and out, while the emulation test, which has no
// fixture, does so by hand.
const std::string kPlayer(java::kPlayerClass);
const std::string kToast = "android.widget.Toast";

class MobileToastTest : public test::RecordingBridgeTest {
protected:
    // An activity and the toast class's answers, as Android gives them.
    void ScriptAndroid() {
        // Both objects stay in members, so a test can expect the very activity handle that the
        // script gave out as an argument of makeText.
        m_activity = m_recorder->MakeObject("android.app.Activity");
        m_toast = m_recorder->MakeObject(kToast);
        m_recorder->Answer(kPlayer, "currentActivity", m_activity);
        m_recorder->Answer(kToast, "LENGTH_SHORT", std::int32_t{0});
        m_recorder->Answer(kToast, "LENGTH_LONG", std::int32_t{1});
        m_recorder->Answer(kToast, "makeText", m_toast);
    }

    java::ObjectRef m_activity;
    java::ObjectRef m_toast;
};

TEST_F(MobileToastTest, LongAndShortToastsReadTheirDurationAndShow) {
    ScriptAndroid();
    struct Case {
        const char* text;
        bool isLong;
        const char* field;
        std::int32_t duration;
    };
    for (const Case& c : {Case{"Sorry, No Internet Connection!", true, "LENGTH_LONG", 1},
                          Case{"PrivacyPolicy is missing!", false, "LENGTH_SHORT", 0}}) {
        SCOPED_TRACE(c.text);
        // Drops the calls of the previous case. The scripted answers have to survive this, since
        // ScriptAndroid ran only once, before the loop.
        m_recorder->Clear();
        MobileToast::Show(c.text, c.isLong);

        // makeText has to receive the value read from the duration field: 1 for the long toast, 0
        // for the short one.
        const std::vector<RecordedJavaCall> expected = {
            {JavaCallKind::GetStaticField, kPlayer, "currentActivity", {}},
            {JavaCallKind::GetStaticField, kToast, c.field, {}},
            {JavaCallKind::CallStatic,
             kToast,
             "makeText",
             {m_activity, std::string(c.text), c.duration}},
            {JavaCallKind::Call, kToast, "show", {}},
        };
        EXPECT_EQ(m_recorder->MemberCalls(), expected);

        // The player class is let go as soon as the activity is read; every handle is let go.
        const auto calls = m_recorder->Calls();
        // -1 stands for "not seen". The check against it below is needed, because -1 is less than
        // any index and would pass the order check by itself.
        int playerReleasedAt = -1;
        int durationReadAt = -1;
        int found = 0;
        int released = 0;
        for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
            if (calls[i].kind == JavaCallKind::ReleaseClass && calls[i].className == kPlayer)
                playerReleasedAt = i;
            if (calls[i].member == c.field) durationReadAt = i;
            found += calls[i].kind == JavaCallKind::FindClass;
            released += calls[i].kind == JavaCallKind::ReleaseClass;
        }
        EXPECT_NE(playerReleasedAt, -1);
        EXPECT_LT(playerReleasedAt, durationReadAt);
        // One handle for the player class and one for the toast class, each found and released
        // once.
        EXPECT_EQ(found, 2);
        EXPECT_EQ(released, 2);
    }
}

TEST_F(MobileToastTest, WithoutAnActivityNothingIsShown) {
    // The recorder answers null for currentActivity unless scripted.
    MobileToast::Show("Ads Removed", false);
    // The single read is the whole list: the toast class is not touched once the activity is null.
    EXPECT_EQ(m_recorder->MemberCalls(),
              (std::vector<RecordedJavaCall>{
                  {JavaCallKind::GetStaticField, kPlayer, "currentActivity", {}}}));
}

TEST_F(MobileToastTest, EveryFailureIsSwallowedSilently) {
    ScriptAndroid();
    LogCapture log;
    m_recorder->Throw(kToast, "makeText", "java.lang.RuntimeException: no looper");
    EXPECT_NO_THROW(MobileToast::Show("No Internet Connection!", false));
    // The makeText failure is still scripted, but the activity is read first, so this call fails
    // earlier than the previous one.
    m_recorder->Throw(kPlayer, "currentActivity", "java.lang.NoSuchFieldError: currentActivity");
    EXPECT_NO_THROW(MobileToast::Show("No Internet Connection!", false));
    // The last case has no runtime at all; the fixture's TearDown puts the previous one back.
    java::JavaRuntime::Install(nullptr);
    EXPECT_NO_THROW(MobileToast::Show("No Internet Connection!", false));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MobileToastEmulationTest, TheDesktopEmulationShowsTheToast) {
    test::TempDir dataDir;
    java::HeadlessToastPresenter toasts;
    java::HeadlessWifiPickerPresenter wifi;
    auto previous = java::JavaRuntime::Install(
        std::make_shared<java::AndroidEmulation>(dataDir.Path(), toasts, wifi));

    MobileToast::Show("Sorry, No Internet Connection!", true);
    MobileToast::Show("Debug Mode Enabled", false);

    // Restored while the presenters and the directory still exist, so no later toast can reach
    // them through the emulation after they are destroyed.
    java::JavaRuntime::Install(previous);
    EXPECT_EQ(toasts.ShownToasts(),
              (std::vector<java::HeadlessToastPresenter::Shown>{
                  {"Sorry, No Internet Connection!", true}, {"Debug Mode Enabled", false}}));
}

}  // namespace
}  // namespace lh
