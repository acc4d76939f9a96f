#pragma once
// Installs a Java runtime for one test and puts the previous one back afterwards; prints the
// recorded calls readably when an expectation fails.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/java/RecordingRuntime.hpp"

namespace lh::java {

inline void PrintTo(const RecordedJavaCall& call, std::ostream* out) {
    *out << JavaCallKindName(call.kind) << " " << call.className << "." << call.member << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i)
        *out << (i ? ", " : "") << DescribeJavaValue(call.args[i]);
    *out << ")";
}

}  // namespace lh::java

namespace lh::test {

/// A fresh recorder as the current runtime while the test runs.
class RecordingBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = java::JavaRuntime::Install(m_recorder); }
    void TearDown() override { java::JavaRuntime::Install(m_previous); }

    std::shared_ptr<java::RecordingRuntime> m_recorder = std::make_shared<java::RecordingRuntime>();

private:
    std::shared_ptr<java::JavaRuntime> m_previous;
};

}  // namespace lh::test
