// The kit's lines to the maker's logger class, as the Java bridge sees them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ads/JavaBridgeTestSupport.hpp"
#include "ads/MonetizationLogger.hpp"
#include "platform/java/JavaException.hpp"

namespace lh {
namespace {

using java::JavaCallKind;
using java::RecordedJavaCall;

// Checks which static Java calls MonetizationLogger makes, that it keeps one class handle per
// runtime, and that a bridge failure is thrown on to the caller. The fixture installs a fresh
// recorder for each test, so a handle kept from an earlier runtime must not be used again. Tests
// that install further runtimes look at each recorder separately.
const std::string kLogger(MonetizationLogger::kLoggerClass);

// Builds the expected record: a static call on the logger class with the text as its sole
// argument.
RecordedJavaCall Static(const std::string& method, const std::string& text) {
    return {JavaCallKind::CallStatic, kLogger, method, {text}};
}

using MonetizationLoggerTest = test::RecordingBridgeTest;

TEST_F(MonetizationLoggerTest, EachOperationIsOneStaticCallOfItsMethodOnOneKeptHandle) {
    MonetizationLogger::Log("");  // an empty line still goes out
    MonetizationLogger::LogWarning("consent form unavailable");
    MonetizationLogger::LogError("no fill");
    try {
        try {
            throw std::runtime_error("timeout");
        } catch (...) {
            // throw_with_nested captures the exception being handled, so it has to be thrown
            // inside the catch block for "timeout" to become the cause.
            std::throw_with_nested(std::runtime_error("load failed"));
        }
    } catch (const std::exception& e) {
        MonetizationLogger::LogException("x", e);
    }

    const std::vector<RecordedJavaCall> calls = m_recorder->MemberCalls();
    // Three single calls and two from LogException make five; stopping here on a mismatch keeps
    // the indexing below in range.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], Static("logMessage", ""));
    EXPECT_EQ(calls[1], Static("logWarning", "consent form unavailable"));
    EXPECT_EQ(calls[2], Static("logError", "no fill"));
    EXPECT_EQ(calls[3], Static("logError", "x"));
    // The second logError of LogException carries the exception's trace.
    ASSERT_EQ(calls[4].member, "logError");
    const std::string trace = std::get<std::string>(calls[4].args.at(0));
    // The match starts after the outer type's name, because throw_with_nested throws an
    // unspecified type derived from runtime_error. The inner exception is a plain runtime_error,
    // so its name can be checked.
    EXPECT_NE(trace.find(": load failed\ncaused by: std::runtime_error: timeout"),
              std::string::npos)
        << trace;

    int found = 0;
    int released = 0;
    for (const auto& call : m_recorder->Calls()) {
        found += call.kind == JavaCallKind::FindClass;
        released += call.kind == JavaCallKind::ReleaseClass;
    }
    EXPECT_EQ(found, 1) << "the class handle is made once and kept";
    EXPECT_EQ(released, 0);
}

TEST_F(MonetizationLoggerTest, ANewRuntimeGetsAHandleOfItsOwn) {
    MonetizationLogger::Log("on the first runtime");
    auto second = std::make_shared<java::RecordingRuntime>();
    auto first = java::JavaRuntime::Install(second);

    MonetizationLogger::Log("on the second runtime");

    // A class lookup as the very first call shows that the handle of the first runtime was not
    // carried over.
    EXPECT_EQ(second->Calls().front(),
              (RecordedJavaCall{JavaCallKind::FindClass, kLogger, "", {}}));
    EXPECT_EQ(second->MemberCalls(),
              std::vector<RecordedJavaCall>{Static("logMessage", "on the second runtime")});
    EXPECT_EQ(m_recorder->MemberCalls(),
              std::vector<RecordedJavaCall>{Static("logMessage", "on the first runtime")});
    java::JavaRuntime::Install(first);
}

TEST_F(MonetizationLoggerTest, BridgeFailuresReachTheCaller) {
    m_recorder->Throw(kLogger, "logWarning", "java.lang.NoSuchMethodError: logWarning");
    EXPECT_THROW(MonetizationLogger::LogWarning("w"), java::JavaException);
    // Only logWarning is scripted to throw, so this call goes through after the failure.
    MonetizationLogger::Log("the handle is still good");
    EXPECT_EQ(m_recorder->MemberCalls().back(), Static("logMessage", "the handle is still good"));

    java::JavaRuntime::Install(nullptr);
    EXPECT_THROW(MonetizationLogger::Log("no runtime"), java::JavaException);

    auto missing = std::make_shared<java::RecordingRuntime>();
    // An empty member name makes the class lookup itself fail, before any method is called.
    missing->Throw(kLogger, "", "java.lang.ClassNotFoundException: " + kLogger);
    java::JavaRuntime::Install(missing);
    EXPECT_THROW(MonetizationLogger::LogError("no class"), java::JavaException);
}

}  // namespace
}  // namespace lh
