// The recorder that logger and toast tests of the kit will run on: it must see class, member,
// kind and arguments of every operation, in order, and answer as scripted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "platform/java/AndroidEmulation.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/java/HeadlessWifiPickerPresenter.hpp"
#include "platform/java/JavaClass.hpp"
#include "platform/java/JavaException.hpp"
#include "platform/java/RecordingRuntime.hpp"

namespace lh::java {

// GoogleTest finds this by argument-dependent lookup when a comparison of recorded calls fails, so
// it has to live in the namespace of RecordedJavaCall and not in the unnamed one. A call without
// arguments ends in "android.widget.Toast.show()".
void PrintTo(const RecordedJavaCall& call, std::ostream* out) {
    *out << JavaCallKindName(call.kind) << " " << call.className << "." << call.member << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i)
        *out << (i ? ", " : "") << DescribeJavaValue(call.args[i]);
    *out << ")";
}

namespace {

const std::string kPlayer(kPlayerClass);
const std::string kToast = "android.widget.Toast";

// Restores the runtime that Use replaced. Call Use once per test: a second call would overwrite
// m_previous with the test's own runtime, and TearDown would then leave that one installed.
class RecordingRuntimeTest : public ::testing::Test {
protected:
    void TearDown() override { JavaRuntime::Install(m_previous); }
    void Use(std::shared_ptr<JavaRuntime> runtime) {
        m_previous = JavaRuntime::Install(std::move(runtime));
    }

    std::shared_ptr<JavaRuntime> m_previous;
};

// The order of these bridge calls is what the tests below compare against: the current activity,
// the duration, makeText, then show. Moving a line here changes the expected lists.
void ShowToast(const std::string& text) {
    JavaClass toast(kToast);
    JavaObject activity = JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField);
    const int duration = toast.GetStatic<int>("LENGTH_SHORT");
    toast.CallStatic<JavaObject>("makeText", activity, text, duration).Call("show");
}

TEST_F(RecordingRuntimeTest, RecordsKindClassMemberAndArgumentsInOrder) {
    auto recorder = std::make_shared<RecordingRuntime>();
    const ObjectRef activity = recorder->MakeObject("android.app.Activity");
    // Answers are scripted by class and member before the recorder is installed, so the first call
    // already finds them.
    recorder->Answer(kPlayer, "currentActivity", activity);
    recorder->Answer(kToast, "LENGTH_SHORT", std::int32_t{0});
    // The class given to this object is the one under which the later show call is recorded.
    recorder->Answer(kToast, "makeText", recorder->MakeObject(kToast));
    Use(recorder);

    ShowToast("Ads Removed");

    const std::vector<RecordedJavaCall> expected = {
        {JavaCallKind::GetStaticField, kPlayer, "currentActivity", {}},
        {JavaCallKind::GetStaticField, kToast, "LENGTH_SHORT", {}},
        {JavaCallKind::CallStatic,
         kToast,
         "makeText",
         {activity, std::string("Ads Removed"), std::int32_t{0}}},
        {JavaCallKind::Call, kToast, "show", {}},
    };
    // MemberCalls leaves out the finding and releasing of classes, so four entries remain.
    EXPECT_EQ(recorder->MemberCalls(), expected);

    // The bookkeeping is recorded too: every handle found is released again.
    int found = 0;
    int released = 0;
    for (const auto& call : recorder->Calls()) {
        // Each comparison adds 0 or 1.
        found += call.kind == JavaCallKind::FindClass;
        released += call.kind == JavaCallKind::ReleaseClass;
    }
    // ShowToast finds two classes, the toast and the player.
    EXPECT_EQ(found, 2);
    EXPECT_EQ(released, 2);
}

TEST_F(RecordingRuntimeTest, UnscriptedStandaloneAnswersAreNullAndNewObjectsAreItsOwn) {
    auto recorder = std::make_shared<RecordingRuntime>();
    Use(recorder);
    // Nothing is scripted for this field, so the answer is a null object and not an exception.
    EXPECT_TRUE(JavaClass(kPlayerClass).GetStatic<JavaObject>(kCurrentActivityField).IsNull());
    JavaObject intent = JavaObject::New("android.content.Intent");
    EXPECT_EQ(intent.ClassName(), "android.content.Intent");
    intent.Call("setAction", "x");
    const auto calls = recorder->MemberCalls();
    // The field read, the construction and setAction; asking for IsNull or ClassName records no
    // member call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].kind, JavaCallKind::NewObject);
    EXPECT_EQ(calls[2],
              (RecordedJavaCall{
                  JavaCallKind::Call, "android.content.Intent", "setAction", {std::string("x")}}));
}

TEST_F(RecordingRuntimeTest, ScriptedFailuresThrowJavaExceptionsWithTheirMessage) {
    auto recorder = std::make_shared<RecordingRuntime>();
    // An empty member name scripts the failure of the class lookup itself.
    recorder->Throw("com.quillfern.device.QFMonetization", "",
                    "java.lang.ClassNotFoundException: QFMonetization");
    recorder->Throw(kToast, "makeText", "java.lang.RuntimeException: no looper");
    Use(recorder);
    try {
        JavaClass logger("com.quillfern.device.QFMonetization");
        FAIL() << "the class is scripted missing";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: QFMonetization");
    }
    // Finding the toast class still works, because only its makeText is scripted to fail.
    EXPECT_THROW(JavaClass(kToast).CallStatic<JavaObject>("makeText", nullptr, "t", 0),
                 JavaException);
    EXPECT_EQ(recorder->MemberCalls().back().member, "makeText")
        << "a failing call is still recorded";
}

TEST_F(RecordingRuntimeTest, WrappingTheEmulationRecordsAndStillShowsTheToast) {
    std::random_device device;
    const auto dir =
        std::filesystem::temp_directory_path() / ("lh-rec-" + std::to_string(device()));
    HeadlessToastPresenter toasts;
    HeadlessWifiPickerPresenter picker;
    auto emulation = std::make_shared<AndroidEmulation>(dir, toasts, picker);
    // Given another runtime, the recorder passes the calls on to it and notes them on the way.
    auto recorder = std::make_shared<RecordingRuntime>(emulation);
    Use(recorder);

    ShowToast("Debug Mode Enabled");

    const std::vector<HeadlessToastPresenter::Shown> shown = {{"Debug Mode Enabled", false}};
    EXPECT_EQ(toasts.ShownToasts(), shown);
    const auto calls = recorder->MemberCalls();
    ASSERT_EQ(calls.size(), 4u);
    // Entry 2 is makeText, after the two field reads; its arguments are the activity, the text and
    // the duration.
    ASSERT_EQ(calls[2].args.size(), 3u);
    // The activity now comes from the emulation, so its class name shows that real answers are
    // recorded. std::get throws if the argument holds another type.
    EXPECT_EQ(std::get<ObjectRef>(calls[2].args[0]).className, "android.app.Activity");
    // Zero is reached only if the releases pass through the recorder to the emulation.
    EXPECT_EQ(emulation->LiveReferenceCount(), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lh::java
